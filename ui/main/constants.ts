/// The maker's website root; its "/terms" and "/privacy" pages hold the texts
/// the user agrees to.
export const siteUrl = 'https://brisvane.app';
export const termsUrl = siteUrl + '/terms';
export const privacyUrl = siteUrl + '/privacy';

export type ActiveTab = 'screenshots' | 'settings';
export type NavId = 'screenshots' | 'edit' | 'settings';

export const navItems: ReadonlyArray<{ id: NavId; label: string }> = [
  { id: 'screenshots', label: 'スクリーンショット' },
  { id: 'edit', label: '画像を編集' },
  { id: 'settings', label: '設定' },
];
