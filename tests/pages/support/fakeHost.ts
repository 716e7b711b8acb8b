/// A stand-in for the program behind the IPC endpoint: answers the page
/// client's requests from handlers and delivers events the way the host does.

import { vi } from 'vitest';

export interface HostCall {
  name: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown;

/// Thrown by a handler: the host answers with this status and text.
export class HostFailure {
  constructor(readonly text: string, readonly status = 400) {}
}

export interface FakeHost {
  calls: HostCall[];
  on(name: string, handler: Handler): void;
  fail(name: string, text: string, status?: number): void;
  callsOf(name: string): Record<string, unknown>[];
  emit(event: string, payload?: unknown): void;
}

const json = (status: number, value: unknown) =>
  new Response(JSON.stringify(value ?? null), { status, headers: { 'Content-Type': 'application/json' } });

export function installFakeHost(label = 'main'): FakeHost {
  const handlers = new Map<string, Handler>();
  const calls: HostCall[] = [];
  const bridge = (window.__bvHost ??= { label, queue: [], receive() {} });
  bridge.label = label;

  vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    const prefix = 'ipc://localhost/';
    if (!url.startsWith(prefix)) throw new TypeError('blocked: ' + url);
    const name = decodeURIComponent(url.slice(prefix.length));
    const args = JSON.parse(String(init?.body ?? '{}')) as Record<string, unknown>;
    calls.push({ name, args });
    const handler = handlers.get(name);
    try {
      return json(200, handler ? await handler(args) : null);
    } catch (failure) {
      if (failure instanceof HostFailure) return json(failure.status, failure.text);
      throw failure;
    }
  });

  return {
    calls,
    on: (name, handler) => handlers.set(name, handler),
    fail: (name, text, status = 400) =>
      handlers.set(name, () => {
        throw new HostFailure(text, status);
      }),
    callsOf: (name) => calls.filter((c) => c.name === name).map((c) => c.args),
    emit: (event, payload = null) => window.__bvHost?.receive({ event, payload }),
  };
}

/// Lets pending promise continuations run.
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}
