/// The size a card's copy of a shot is drawn at. A card is a third of the
/// window wide (half at 700 px and below, where the grid has two columns)
/// with a 16:10 picture area; an image larger than that is scaled down into
/// it, a smaller one is kept as it is.

export interface PixelSize {
  width: number;
  height: number;
}

/// The widest window, in CSS pixels, whose grid has two columns.
const twoColumnsUpTo = 700;

/// The largest picture area a card can have in a window `windowWidth` CSS
/// pixels wide, in device pixels, rounded up to a step of 128 so that a few
/// pixels more do not make every copy again.
export function thumbnailBox(windowWidth: number, pixelRatio: number): PixelSize {
  const card = windowWidth <= twoColumnsUpTo ? windowWidth / 2 : windowWidth / 3;
  const width = Math.max(128, Math.ceil((card * Math.max(1, pixelRatio)) / 128) * 128);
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
