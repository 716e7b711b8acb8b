/// A card's picture: a copy of the shot scaled down to the card. The web
/// view keeps every shown image decoded at its full size (33 MB for a 4K
/// shot), so the full image is decoded once, drawn small, and let go. The
/// copy fits the widest window of the session: a window made wider makes
/// the copies again, a narrower one keeps them.
/// Making the copy takes a second or two (the small PNG is encoded on the
/// page's thread), so meanwhile the card shows the file itself: the copy's
/// decode and the card's share one request and one decoded image (both ask
/// with CORS), which the copy then replaces. Where the image cannot be
/// decoded here the card keeps the file itself (a broken image where it is
/// broken).

import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { thumbnailBox, thumbnailSize, type PixelSize } from './thumbnailSize';

let widest: PixelSize = { width: 0, height: 0 };

function widestBox(): PixelSize {
  const box = thumbnailBox(window.innerWidth, window.devicePixelRatio);
  if (box.width > widest.width) widest = box;
  return widest;
}

function onResize(changed: () => void): () => void {
  window.addEventListener('resize', changed);
  return () => window.removeEventListener('resize', changed);
}

async function scaledCopy(src: string, box: PixelSize): Promise<string> {
  const image = new Image();
  if (typeof image.decode !== 'function' || typeof document.createElement('canvas').toBlob !== 'function') return src;
  // Read with the host's consent, or the canvas would refuse to give its pixels.
  image.crossOrigin = 'anonymous';
  image.src = src;
  try {
    await image.decode();
  } catch {
    return src;
  }
  const size = thumbnailSize({ width: image.naturalWidth, height: image.naturalHeight }, box);
  if (size.width === image.naturalWidth && size.height === image.naturalHeight) return src;
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) return src;
  context.imageSmoothingQuality = 'high';
  context.drawImage(image, 0, 0, size.width, size.height);
  // The full-size pixels go with the image's last use.
  image.removeAttribute('src');
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  canvas.width = 0;
  canvas.height = 0;
  return blob ? URL.createObjectURL(blob) : src;
}

/// The picture to show for `src` while `wanted`: the file itself until its
/// copy is ready; null while not wanted. The copy is made once per
/// `picture` (the shot's file and its version): a record that only changes
/// how it carries the image (its data URL dropped for the file's URL) keeps
/// its copy rather than decoding the whole shot again.
export function useThumbnail(src: string, wanted: boolean, picture: string = src): string | null {
  const [copy, setCopy] = useState<string | null>(null);
  const box = useSyncExternalStore(onResize, widestBox);
  const source = useRef(src);
  source.current = src;
  useEffect(() => {
    if (!wanted) return;
    let current = true;
    let made: string | null = null;
    const from = source.current;
    void scaledCopy(from, box)
      .catch(() => from)
      .then((url) => {
        if (url === from) return;
        made = url;
        if (current) setCopy(url);
        else URL.revokeObjectURL(url);
      });
    return () => {
      current = false;
      if (made) URL.revokeObjectURL(made);
      setCopy(null);
    };
  }, [picture, wanted, box]);
  if (!wanted) return null;
  return copy ?? src;
}
