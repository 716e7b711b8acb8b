import { useState } from 'react';
import { AppTitleBar, type AppTitleBarProps } from './AppTitleBar';

export interface TermsConsentScreenProps {
  titleBar: AppTitleBarProps;
  onOpenTerms: () => void;
  onOpenPrivacy: () => void;
  onAccept: () => void;
}

/// Until the current terms are accepted the page shows only this screen.
export function TermsConsentScreen({ titleBar, onOpenTerms, onOpenPrivacy, onAccept }: TermsConsentScreenProps) {
  const [agreed, setAgreed] = useState(false);
  return (
    <div className="app-frame">
      <AppTitleBar {...titleBar} />
      <main className="gate-shell">
        <p className="gate-eyebrow">brisvane Screenshot</p>
        <h1>利用規約への同意</h1>
        <p className="gate-lead">
          利用規約とプライバシーポリシーの本文はアプリ内には表示しません。下のリンクからサイトのページをブラウザで開き、内容を確認してから同意チェックを入れてください。
        </p>
        <p className="gate-doc-links">
          <button type="button" className="gate-doc-link" onClick={onOpenTerms}>
            利用規約（サイトで開く）
          </button>
          <span aria-hidden="true">·</span>
          <button type="button" className="gate-doc-link" onClick={onOpenPrivacy}>
            プライバシーポリシー（サイトで開く）
          </button>
        </p>
        <label className="gate-consent">
          <input type="checkbox" checked={agreed} onChange={(e) => setAgreed(e.target.checked)} />
          <span>サイト上の利用規約およびプライバシーポリシーを確認し、同意します</span>
        </label>
        <div className="gate-actions">
          <button type="button" className="gate-primary" disabled={!agreed} onClick={onAccept}>
            同意して始める
          </button>
        </div>
      </main>
    </div>
  );
}
