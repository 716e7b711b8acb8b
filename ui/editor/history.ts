/// Undo and redo as whole-list snapshots. Annotations are never changed in
/// place, so a snapshot is the list itself, kept without copying.

import type { Annotation } from './model';

export type AnnotationList = readonly Annotation[];

export interface History {
  annotations: AnnotationList;
  /// Oldest first.
  undoStack: readonly AnnotationList[];
  /// The next one to redo first.
  redoStack: readonly AnnotationList[];
}

export const emptyHistory: History = { annotations: [], undoStack: [], redoStack: [] };

/// The one place a snapshot is taken: `before` goes on the undo stack and
/// the redo stack empties; the list becomes `after`.
export function record(h: History, before: AnnotationList, after: AnnotationList): History {
  return { annotations: after, undoStack: [...h.undoStack, before], redoStack: [] };
}

export function undo(h: History): History {
  if (h.undoStack.length === 0) return h;
  const previous = h.undoStack[h.undoStack.length - 1];
  return { annotations: previous, undoStack: h.undoStack.slice(0, -1), redoStack: [h.annotations, ...h.redoStack] };
}

export function redo(h: History): History {
  if (h.redoStack.length === 0) return h;
  const [next, ...rest] = h.redoStack;
  return { annotations: next, undoStack: [...h.undoStack, h.annotations], redoStack: rest };
}
