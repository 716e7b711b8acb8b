/// The gallery section of the main interface: its note, the drop hint, then
/// the loading note, the empty state or the grid of cards.

import { memo, useRef } from 'react';
import { shotImageSrc } from '../../shared/commandBridge';
import type { ShotEntry } from '../../shared/types';
import { badgeOf, cardLook, type BadgeKind } from './galleryState';
import type { CardActions, Gallery } from './useGallery';
import { useNearView } from './useNearView';
import { useThumbnail } from './useThumbnail';
import './gallery.css';

export const cardTooltip = 'クリックで選択 · 右クリックでメニュー · ドラッグでコピー · ダブルクリックで開く';

export interface GalleryViewProps {
  hidden: boolean;
  galleryError: string | null;
  gallery: Gallery;
  onStartCapture: () => void;
}

export function GalleryView({ hidden, galleryError, gallery, onStartCapture }: GalleryViewProps) {
  const className = gallery.dropTargetActive ? 'gallery is-drop-target' : 'gallery';
  let body;
  if (gallery.shotsLoading) {
    body = <p className="gallery-note">読み込み中…</p>;
  } else if (gallery.shots.length === 0) {
    body = (
      <div className="gallery-empty">
        <p>まだスクリーンショットがありません。</p>
        <button type="button" className="gate-primary" onClick={onStartCapture}>
          撮影を始める
        </button>
        <p className="gallery-note">
          ドラッグで範囲を選べます。クリックだけなら画面全体を撮影します。 画像をここにドロップしても追加できます。
        </p>
      </div>
    );
  } else {
    body = (
      <ul className="shot-grid">
        {gallery.shots.map((shot) => (
          <ShotCard
            key={shot.path}
            shot={shot}
            badge={badgeOf(shot, gallery.latestBadge)}
            selected={shot.path === gallery.selectedPath}
            actions={gallery.cardActions}
          />
        ))}
      </ul>
    );
  }
  return (
    <section className={className} aria-label="スクリーンショット一覧" style={hidden ? { display: 'none' } : undefined}>
      {galleryError && <p className="gallery-note">{galleryError}</p>}
      {gallery.dropTargetActive && <p className="gallery-drop-hint">ここに画像をドロップして追加</p>}
      {body}
    </section>
  );
}

interface ShotCardProps {
  shot: ShotEntry;
  badge: BadgeKind | null;
  selected: boolean;
  actions: CardActions;
}

/// A removed image element holds its decoded picture (a megabyte or more)
/// until the element is collected, and the collector does not count it:
/// the card lets go of it as it removes the element.
const releaseOnRemoval = (img: HTMLImageElement | null) => (img ? () => img.removeAttribute('src') : undefined);

/// Renders again only when its shot, badge or selection changes.
const ShotCard = memo(function ShotCard({ shot, badge, selected, actions }: ShotCardProps) {
  const look = cardLook(badge, selected);
  const card = useRef<HTMLLIElement>(null);
  const near = useNearView(card, '.app-main');
  const picture = useThumbnail(shotImageSrc(shot), near, `${shot.path}\n${shot.modifiedMs}`);
  return (
    <li
      ref={card}
      className={look.className}
      data-shot-id={shot.id}
      data-shot-path={shot.path}
      onContextMenu={(event) => {
        event.preventDefault();
        actions.openContextMenu(shot, event.clientX, event.clientY);
      }}
      onPointerDown={(event) => actions.handleCardPointerDown(shot, event)}
    >
      {look.badge && (
        <span className={`shot-badge shot-badge--${look.badge.kind}`} aria-label={look.badge.text}>
          {look.badge.text}
        </span>
      )}
      {look.selected && (
        <span className="shot-selected-mark" aria-hidden="true">
          選択中
        </span>
      )}
      <button
        type="button"
        className="shot-open"
        title={cardTooltip}
        onClick={() => actions.selectShot(shot)}
        onDoubleClick={() => void actions.openShotFile(shot)}
      >
        <div className="shot-thumb">
          {picture !== null && (
            <img
              ref={releaseOnRemoval}
              src={picture}
              alt={shot.fileName}
              draggable={false}
              decoding="async"
              loading="lazy"
              crossOrigin="anonymous"
            />
          )}
        </div>
        <p className="shot-name">{shot.fileName}</p>
      </button>
    </li>
  );
});
