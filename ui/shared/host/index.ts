/// The page-side API of the host: the one module that knows how pages talk to
/// the program (ipc.ts, events.ts); everything else in the pages imports from here.

export { invoke, type InvokeArgs } from './ipc';
export { emit, listen, once, unlistenLater, type EventCallback, type HostEvent, type UnlistenFn } from './events';
export { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize } from './dpi';
export { getCurrentWindow, HostWindow, type DragDropEvent, type OpacityTransition } from './window';
export { WebviewWindow, type WebviewWindowOptions } from './webviewWindow';
export {
  ask,
  check,
  confirm,
  convertFileSrc,
  exit,
  getVersion,
  message,
  openUrl,
  relaunch,
  Update,
  type ConfirmOptions,
  type DialogKind,
  type DownloadEvent,
  type MessageOptions,
} from './services';
export { dragRegionAttribute, installDragRegions } from './dragRegion';
