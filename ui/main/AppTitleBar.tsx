import type { MouseEvent } from 'react';
import { dragRegionAttribute, getCurrentWindow } from '../shared/host';
import { FolderIcon } from './icons';
import { hideMainWindow } from './frameActions';

export interface AppTitleBarProps {
  onClose?: () => void;
  onOpenFolder?: () => void;
  onOpenWebsite?: () => void;
}

const dragRegion = { [dragRegionAttribute]: '' };
const ignore = () => {};

/// The frameless window's own title bar: pressing and dragging it moves the window.
export function AppTitleBar({ onClose, onOpenFolder, onOpenWebsite }: AppTitleBarProps) {
  const win = getCurrentWindow();
  const own = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };
  const mascot = (
    <img
      className="app-titlebar-mascot"
      src="/images/vane-kun.png"
      alt=""
      width={22}
      height={22}
      draggable={false}
    />
  );

  return (
    <header className="app-titlebar" {...dragRegion}>
      <div className="app-titlebar-brand" {...dragRegion}>
        {onOpenWebsite ? (
          <button
            type="button"
            className="app-titlebar-mascot-btn"
            aria-label="brisvane を開く"
            title="brisvane を開く"
            onClick={own(onOpenWebsite)}
          >
            {mascot}
          </button>
        ) : (
          mascot
        )}
        <span className="app-titlebar-title" {...dragRegion}>
          brisvane Screenshot
        </span>
        {onOpenFolder && (
          <button
            type="button"
            className="app-titlebar-folder"
            aria-label="保存フォルダをエクスプローラーで開く"
            title="保存フォルダを開く"
            onClick={own(onOpenFolder)}
          >
            <FolderIcon />
          </button>
        )}
      </div>
      <div className="app-titlebar-controls">
        <button
          type="button"
          className="app-titlebar-btn"
          aria-label="最小化"
          onClick={() => void win.minimize().catch(ignore)}
        >
          ─
        </button>
        <button
          type="button"
          className="app-titlebar-btn"
          aria-label="最大化"
          onClick={() => void win.toggleMaximize().catch(ignore)}
        >
          □
        </button>
        <button type="button" className="app-titlebar-btn is-close" aria-label="閉じる" onClick={onClose ?? hideMainWindow}>
          ×
        </button>
      </div>
    </header>
  );
}
