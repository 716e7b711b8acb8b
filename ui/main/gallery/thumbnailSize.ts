/// The size a card's copy of a shot is drawn at. A card is at most a third
/// of the screen wide with a 16:10 picture area; an image larger than that
/// is scaled down into it, a smaller one is kept as it is.

export interface PixelSize {
  width: number;
  height: number;
}

/// The largest picture area a card can have, in device pixels.
export function thumbnailBox(screenWidth: number, pixelRatio: number): PixelSize {
  const width = Math.max(1, Math.ceil((screenWidth / 3) * Math.max(1, pixelRatio)));
  return { width, height: Math.ceil((width * 10) / 16) };
}

/// `image` fitted into `box` with its proportions, never enlarged; at least
/// one pixel each way.
export function thumbnailSize(image: PixelSize, box: PixelSize): PixelSize {
  const scale = Math.min(1, box.width / image.width, box.height / image.height);
  if (!(scale > 0) || scale === 1) return { width: image.width, height: image.height };
  return {
    width: Math.max(1, Math.round(image.width * scale)),
    height: Math.max(1, Math.round(image.height * scale)),
  };
}
