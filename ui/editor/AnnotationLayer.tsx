/// The SVG layer: one shape per annotation in the image's pixel space, the
/// annotation in progress on top, and the selection's frame and handles.

import type React from 'react';
import { arrowOutlinePath, cornerCursor, penPath, rectCornerRadius, selectionDecoration, type Corner, type TextMeasure } from './geometry';
import { ptToPx, textGlowColor, type Annotation } from './model';
import { shadowDeviation, shadowOf, shadowRegion } from './shadow';

const shadowFilterId = (a: Annotation) => `shadow-${a.id}`;

/// The shape's own drop shadow, over a region in image pixels that does not
/// collapse with the shape's box.
function ShadowFilter({ annotation: a }: { annotation: Annotation }) {
  const s = shadowOf(a);
  if (!s) return null;
  const r = shadowRegion(a, s);
  return (
    <filter id={shadowFilterId(a)} filterUnits="userSpaceOnUse" x={r.x} y={r.y} width={r.width} height={r.height}>
      <feDropShadow dx={s.dx} dy={s.dy} stdDeviation={shadowDeviation(s)} floodColor="#000000" floodOpacity={s.opacity} />
    </filter>
  );
}

export function AnnotationShape({ annotation, draft = false }: { annotation: Annotation; draft?: boolean }) {
  return (
    <>
      <ShadowFilter annotation={annotation} />
      <Shape annotation={annotation} draft={draft} />
    </>
  );
}

function Shape({ annotation: a, draft }: { annotation: Annotation; draft: boolean }) {
  const filter = `url(#${shadowFilterId(a)})`;
  switch (a.kind) {
    case 'arrow':
      return <path className="editor-shape" data-kind="arrow" d={arrowOutlinePath(a)} fill={a.color} stroke="none" filter={filter} />;
    case 'rect': {
      if (a.filled) {
        return <rect className="editor-shape" data-kind="fill" x={a.x} y={a.y} width={a.width} height={a.height} fill={a.color} stroke="none" />;
      }
      const r = rectCornerRadius(a);
      return (
        <rect
          className="editor-shape"
          data-kind="rect"
          x={a.x}
          y={a.y}
          width={a.width}
          height={a.height}
          rx={r}
          ry={r}
          fill="none"
          stroke={a.color}
          strokeWidth={a.strokeWidth}
          filter={filter}
        />
      );
    }
    case 'pen':
      return (
        <path
          className="editor-shape"
          data-kind={a.linear ? 'line' : 'pen'}
          d={penPath(a)}
          fill="none"
          stroke={a.color}
          strokeWidth={a.strokeWidth}
          strokeLinecap="round"
          strokeLinejoin="round"
          filter={filter}
        />
      );
    case 'mosaic':
      return (
        <rect
          className="editor-shape"
          data-kind="mosaic"
          x={a.x}
          y={a.y}
          width={a.width}
          height={a.height}
          fill={draft ? '#ffffff33' : 'transparent'}
          pointerEvents="none"
        />
      );
    case 'text':
      return (
        <text
          className="editor-shape"
          data-kind="text"
          x={a.x}
          y={a.y}
          fill={a.color}
          fontSize={`${a.fontSize}pt`}
          fontWeight={700}
          fontFamily={a.fontFamily}
          stroke={textGlowColor}
          strokeWidth={ptToPx(a.glowWidth)}
          strokeLinejoin="round"
          paintOrder="stroke"
        >
          {a.text}
        </text>
      );
  }
}

export type HandlePress = (handle: Corner | 'start' | 'end', e: React.PointerEvent) => void;

function SelectionDecoration({ annotation, measure, onHandle }: { annotation: Annotation; measure: TextMeasure; onHandle: HandlePress }) {
  const d = selectionDecoration(annotation, measure);
  const { frame } = d;
  return (
    <g className="editor-selection">
      <rect
        x={frame.left}
        y={frame.top}
        width={frame.right - frame.left}
        height={frame.bottom - frame.top}
        fill="none"
        stroke="#2f80ed"
        strokeWidth={2}
        strokeDasharray="6 4"
        pointerEvents="none"
      />
      {d.squares.map((h) => (
        <rect
          key={h.corner}
          className="editor-resize-handle"
          data-handle={h.corner}
          x={h.cx - h.size / 2}
          y={h.cy - h.size / 2}
          width={h.size}
          height={h.size}
          fill="#ffffff"
          stroke="#2f80ed"
          strokeWidth={2}
          style={{ cursor: cornerCursor(h.corner), pointerEvents: 'all' }}
          onPointerDown={(e) => onHandle(h.corner, e)}
        />
      ))}
      {d.ends.map((h) => (
        <circle
          key={h.end}
          className="editor-resize-handle"
          data-handle={h.end}
          cx={h.cx}
          cy={h.cy}
          r={h.r}
          fill="#ffffff"
          stroke="#2f80ed"
          strokeWidth={2}
          style={{ cursor: 'nwse-resize', pointerEvents: 'all' }}
          onPointerDown={(e) => onHandle(h.end, e)}
        />
      ))}
    </g>
  );
}

export interface AnnotationLayerProps {
  annotations: readonly Annotation[];
  draft: Annotation | null;
  width: number;
  height: number;
  selected: Annotation | null;
  measure: TextMeasure;
  onHandle: HandlePress;
}

export function AnnotationLayer({ annotations, draft, width, height, selected, measure, onHandle }: AnnotationLayerProps) {
  return (
    <svg className="editor-svg" viewBox={`0 0 ${width} ${height}`} preserveAspectRatio="none" aria-hidden="true">
      {annotations.map((a) => (
        <AnnotationShape key={a.id} annotation={a} />
      ))}
      {draft && <AnnotationShape key="draft" annotation={draft} draft />}
      {selected && <SelectionDecoration annotation={selected} measure={measure} onHandle={onHandle} />}
    </svg>
  );
}
