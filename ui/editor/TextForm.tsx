/// The text tool's form, above everything at the pointer's position.

import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import type { ClientPosition } from './editorState';
import { ptToPx, textFontFamily, textFontSizePt, textGlowWidthPt } from './model';

/// The form keeps this far from the viewport's right and bottom edges.
const reserveRight = 280;
const reserveBottom = 100;
const offset = 8;
export const refocusDelayMs = 30;

export function textFormPosition(client: ClientPosition, viewport: { width: number; height: number }) {
  return {
    left: Math.min(client.x, viewport.width - reserveRight) + offset,
    top: Math.min(client.y, viewport.height - reserveBottom) + offset,
  };
}

export interface TextFormProps {
  client: ClientPosition;
  value: string;
  color: string;
  onChange(value: string): void;
  onCommit(): void;
  onCancel(): void;
}

export function TextForm({ client, value, color, onChange, onCommit, onCancel }: TextFormProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    inputRef.current?.focus();
    const timer = window.setTimeout(() => {
      const input = inputRef.current;
      if (!input) return;
      input.focus({ preventScroll: true });
      input.select();
    }, refocusDelayMs);
    return () => window.clearTimeout(timer);
  }, []);

  const glow = ptToPx(textGlowWidthPt);
  const position = textFormPosition(client, { width: window.innerWidth, height: window.innerHeight });
  return createPortal(
    <div className="editor-text-form" style={{ left: position.left, top: position.top }} onPointerDown={(e) => e.stopPropagation()}>
      <input
        ref={inputRef}
        type="text"
        value={value}
        placeholder="テキストを入力"
        style={{
          fontFamily: textFontFamily,
          fontSize: `${textFontSizePt}pt`,
          color,
          textShadow: `0 0 ${glow}px #ffffff, 0 0 ${glow * 1.4}px #ffffff`,
        }}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.nativeEvent.isComposing) return;
          if (e.key === 'Enter') {
            e.preventDefault();
            onCommit();
          } else if (e.key === 'Escape') {
            e.preventDefault();
            e.stopPropagation();
            onCancel();
          }
        }}
      />
      <div className="editor-text-actions">
        <button type="button" className="gate-secondary" onClick={onCancel}>
          取消
        </button>
        <button type="button" className="gate-primary" onClick={onCommit}>
          確定
        </button>
      </div>
    </div>,
    document.body,
  );
}
