/// The live mask layer: the blurred regions of the shot's own image on a
/// canvas of the image's natural size, redrawn whenever its inputs change.

import { useEffect, useRef, type RefObject } from 'react';
import { drawMosaicRegion } from './canvasDraw';
import type { ImageSize } from './editorState';
import type { Annotation, MosaicAnnotation } from './model';

/// Regions narrower or lower than this show no blur yet.
export const minMaskSide = 2;

export function maskRegions(annotations: readonly Annotation[], draft: Annotation | null): MosaicAnnotation[] {
  const all = draft ? [...annotations, draft] : annotations;
  return all.filter((a): a is MosaicAnnotation => a.kind === 'mosaic' && a.width >= minMaskSide && a.height >= minMaskSide);
}

export interface MaskLayerProps {
  imageRef: RefObject<HTMLImageElement | null>;
  annotations: readonly Annotation[];
  draft: Annotation | null;
  size: ImageSize;
  /// The source whose load set `size`; null while it loads.
  loadedSrc: string | null;
}

export function MaskLayer({ imageRef, annotations, draft, size, loadedSrc }: MaskLayerProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = canvasRef.current;
    const image = imageRef.current;
    if (!canvas || !image || !loadedSrc || !image.complete) return;
    canvas.width = size.width;
    canvas.height = size.height;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.clearRect(0, 0, size.width, size.height);
    for (const region of maskRegions(annotations, draft)) drawMosaicRegion(ctx, image, region);
  }, [imageRef, annotations, draft, size, loadedSrc]);
  return <canvas ref={canvasRef} className="editor-mosaic-layer" aria-hidden="true" />;
}
