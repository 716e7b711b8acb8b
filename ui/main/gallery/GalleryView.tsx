/// The gallery section of the main interface. The frame writes its note
/// (`galleryError`); the list of cards, its loading and empty states, the
/// drop hint and the card actions belong to the gallery itself.

export interface GalleryViewProps {
  hidden: boolean;
  galleryError: string | null;
}

export function GalleryView({ hidden, galleryError }: GalleryViewProps) {
  return (
    <section className="gallery" aria-label="スクリーンショット一覧" style={hidden ? { display: 'none' } : undefined}>
      {galleryError && <p className="gallery-note">{galleryError}</p>}
    </section>
  );
}
