/// Window operations of the host, for the page's own window or another one
/// named by its label.

import { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize } from './dpi';
import { currentLabel, listen, type EventCallback, type UnlistenFn } from './events';
import { invoke, type InvokeArgs } from './ipc';

export type DragDropEvent =
  | { type: 'enter'; paths: string[]; position: { x: number; y: number } }
  | { type: 'over'; position: { x: number; y: number } }
  | { type: 'drop'; paths: string[]; position: { x: number; y: number } }
  | { type: 'leave' };

interface DragPayload {
  paths?: string[];
  x?: number;
  y?: number;
}

function point(payload: DragPayload | null | undefined): { x: number; y: number } {
  return { x: payload?.x ?? 0, y: payload?.y ?? 0 };
}

export interface OpacityTransition {
  durationMs: number;
  easing: 'linear' | 'ease';
}

export class HostWindow {
  /// `current` windows act on the calling window; others name their label.
  constructor(readonly label: string, private readonly current = false) {}

  protected call<T = void>(operation: string, args: InvokeArgs = {}): Promise<T> {
    const target = this.current ? args : { label: this.label, ...args };
    return invoke<T>('plugin:window|' + operation, target);
  }

  show(): Promise<void> { return this.call('show'); }
  hide(): Promise<void> { return this.call('hide'); }
  close(): Promise<void> { return this.call('close'); }
  minimize(): Promise<void> { return this.call('minimize'); }
  unminimize(): Promise<void> { return this.call('unminimize'); }
  toggleMaximize(): Promise<void> { return this.call('toggle_maximize'); }
  setFocus(): Promise<void> { return this.call('set_focus'); }
  startDragging(): Promise<void> { return this.call('start_dragging'); }
  setTitle(title: string): Promise<void> { return this.call('set_title', { title }); }
  setAlwaysOnTop(value: boolean): Promise<void> { return this.call('set_always_on_top', { value }); }

  /// The whole window's opacity, reached over `transition` as a CSS opacity
  /// transition would; a window no compositing manager blends stays opaque.
  setOpacity(opacity: number, transition: OpacityTransition = { durationMs: 0, easing: 'linear' }): Promise<void> {
    return this.call('set_opacity', { opacity, durationMs: transition.durationMs, easing: transition.easing });
  }

  async setSize(size: LogicalSize | PhysicalSize): Promise<void> {
    const logical = size instanceof PhysicalSize ? size.toLogical(await this.scaleFactor()) : size;
    return this.call('set_size', { width: logical.width, height: logical.height });
  }

  /// `null` removes the minimum.
  async setMinSize(size: LogicalSize | PhysicalSize | null): Promise<void> {
    if (size === null) return this.call('set_min_size', { width: null, height: null });
    const logical = size instanceof PhysicalSize ? size.toLogical(await this.scaleFactor()) : size;
    return this.call('set_min_size', { width: logical.width, height: logical.height });
  }

  async setPosition(position: LogicalPosition | PhysicalPosition): Promise<void> {
    const physical =
      position instanceof LogicalPosition ? position.toPhysical(await this.scaleFactor()) : position;
    return this.call('set_position', { x: physical.x, y: physical.y });
  }

  async outerPosition(): Promise<PhysicalPosition> {
    const p = await this.call<{ x: number; y: number }>('outer_position');
    return new PhysicalPosition(p.x, p.y);
  }

  async innerPosition(): Promise<PhysicalPosition> {
    const p = await this.call<{ x: number; y: number }>('inner_position');
    return new PhysicalPosition(p.x, p.y);
  }

  async outerSize(): Promise<PhysicalSize> {
    const s = await this.call<{ width: number; height: number }>('outer_size');
    return new PhysicalSize(s.width, s.height);
  }

  async innerSize(): Promise<PhysicalSize> {
    const s = await this.call<{ width: number; height: number }>('inner_size');
    return new PhysicalSize(s.width, s.height);
  }

  scaleFactor(): Promise<number> { return this.call<number>('scale_factor'); }
  isVisible(): Promise<boolean> { return this.call<boolean>('is_visible'); }
  isFocused(): Promise<boolean> { return this.call<boolean>('is_focused'); }
  isMinimized(): Promise<boolean> { return this.call<boolean>('is_minimized'); }
  isMaximized(): Promise<boolean> { return this.call<boolean>('is_maximized'); }

  /// Focus gains (true) and losses (false) of this page's own window.
  onFocusChanged(handler: EventCallback<boolean>): Promise<UnlistenFn> {
    return listen<boolean>('bv://focus-changed', (e) => handler({ event: e.event, payload: e.payload === true }));
  }

  /// Files dragged over this page's own window from other programs.
  async onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn> {
    const forward = (payload: DragDropEvent) => handler({ event: 'drag-drop', payload });
    const unlisteners = await Promise.all([
      listen<DragPayload>('bv://drag-enter', (e) =>
        forward({ type: 'enter', paths: e.payload?.paths ?? [], position: point(e.payload) })),
      listen<DragPayload>('bv://drag-over', (e) => forward({ type: 'over', position: point(e.payload) })),
      listen<DragPayload>('bv://drag-drop', (e) =>
        forward({ type: 'drop', paths: e.payload?.paths ?? [], position: point(e.payload) })),
      listen<null>('bv://drag-leave', () => forward({ type: 'leave' })),
    ]);
    return () => unlisteners.forEach((unlisten) => unlisten());
  }
}

let currentWindow: HostWindow | undefined;

export function getCurrentWindow(): HostWindow {
  currentWindow ??= new HostWindow(currentLabel(), true);
  return currentWindow;
}
