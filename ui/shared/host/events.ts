/// The page side of the host's event bus.
///
/// The host installs `window.__bvHost` at document start and delivers every
/// event by calling its `receive`; messages that arrive before this module
/// loads wait in its `queue`. This module takes `receive` over once and
/// dispatches to the handlers registered with `listen`.

import { invoke } from './ipc';

export interface HostEvent<T> {
  event: string;
  payload: T;
}

export type EventCallback<T> = (event: HostEvent<T>) => void;
export type UnlistenFn = () => void;

interface HostMessage {
  event: string;
  payload: unknown;
}

interface HostBridge {
  label?: string;
  queue?: HostMessage[];
  receive: (message: HostMessage) => void;
}

declare global {
  interface Window {
    __bvHost?: HostBridge;
  }
}

const handlers = new Map<string, Set<EventCallback<unknown>>>();

function dispatch(message: HostMessage): void {
  if (!message || typeof message.event !== 'string') return;
  const set = handlers.get(message.event);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler({ event: message.event, payload: message.payload });
    } catch (error) {
      // One faulty handler must not keep the event from the others.
      console.error(error);
    }
  }
}

function installDispatcher(): HostBridge | undefined {
  if (typeof window === 'undefined') return undefined;
  const bridge: HostBridge = window.__bvHost ?? { receive: () => {} };
  window.__bvHost = bridge;
  if ((bridge.receive as { bvDispatcher?: boolean }).bvDispatcher) return bridge;
  const receive = (message: HostMessage) => dispatch(message);
  (receive as { bvDispatcher?: boolean }).bvDispatcher = true;
  bridge.receive = receive;
  const waiting = Array.isArray(bridge.queue) ? bridge.queue.splice(0) : [];
  bridge.queue = [];
  for (const message of waiting) dispatch(message);
  return bridge;
}

installDispatcher();

/// The label of the window whose page runs this script ("" when unknown).
export function currentLabel(): string {
  return installDispatcher()?.label ?? '';
}

export async function listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  installDispatcher();
  const callback = handler as EventCallback<unknown>;
  let set = handlers.get(event);
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  set.add(callback);
  return () => {
    handlers.get(event)?.delete(callback);
  };
}

/// A cleanup for an effect that subscribed with `listen` or a call like it:
/// stops the listener now, or as soon as a still pending subscription is made.
export function unlistenLater(pending: Promise<UnlistenFn>): () => void {
  let disposed = false;
  let unlisten: UnlistenFn | undefined;
  void pending.then((stop) => {
    if (disposed) stop();
    else unlisten = stop;
  });
  return () => {
    disposed = true;
    unlisten?.();
  };
}

export async function once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn> {
  let unlisten: UnlistenFn = () => {};
  unlisten = await listen<T>(event, (e) => {
    unlisten();
    handler(e);
  });
  return unlisten;
}

/// Sends an event to every page of every window, this one included.
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null });
}
