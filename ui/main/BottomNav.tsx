import type { ReactNode } from 'react';
import { navItems, type ActiveTab, type NavId } from './constants';
import { CameraIcon, CrossIcon, GearIcon, PencilIcon } from './icons';

const navIcons: Record<NavId, ReactNode> = {
  screenshots: <CameraIcon />,
  edit: <PencilIcon />,
  settings: <GearIcon />,
};

export interface BottomNavProps {
  activeTab: ActiveTab;
  onSelect: (id: NavId) => void;
  onClose: () => void;
}

export function BottomNav({ activeTab, onSelect, onClose }: BottomNavProps) {
  const onSettings = activeTab === 'settings';
  return (
    <nav className="bottom-nav" aria-label="メインメニュー">
      {navItems.map(({ id, label }) => {
        // On the settings tab the edit entry keeps its grid cell but is gone for the user.
        const hidden = onSettings && id === 'edit';
        const classes = ['nav-item'];
        if (id === activeTab) classes.push('is-active');
        if (hidden) classes.push('is-nav-hidden');
        return (
          <button
            key={id}
            type="button"
            className={classes.join(' ')}
            data-nav={id}
            aria-hidden={hidden || undefined}
            tabIndex={hidden ? -1 : undefined}
            disabled={hidden}
            onClick={() => onSelect(id)}
          >
            <span className="nav-icon">{navIcons[id]}</span>
            <span className="nav-label">{onSettings && id === 'screenshots' ? 'ギャラリーに戻る' : label}</span>
          </button>
        );
      })}
      <button type="button" className="nav-item nav-close" data-nav="close" onClick={onClose}>
        <span className="nav-icon">
          <CrossIcon />
        </span>
        <span className="nav-label">閉じる</span>
      </button>
    </nav>
  );
}
