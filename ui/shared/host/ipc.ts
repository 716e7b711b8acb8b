/// Calls one command of the program or one plugin operation of the host.
///
/// The host answers `POST ipc://localhost/<name>` with 200 and the JSON value,
/// or with another status and the failure text as a JSON string. A failure
/// rejects with that plain string, never with an Error object, so that pages
/// can tell the program's failures from errors raised in the page itself.

export type InvokeArgs = Record<string, unknown>;

const ipcOrigin = 'ipc://localhost/';

export function ipcUrl(name: string): string {
  return ipcOrigin + encodeURIComponent(name);
}

async function failureText(response: Response): Promise<string> {
  let body = '';
  try {
    body = await response.text();
  } catch {
    return 'IPC request failed with status ' + response.status;
  }
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === 'string') return parsed;
  } catch {
    // Not JSON: the body itself is the best text there is.
  }
  return body !== '' ? body : 'IPC request failed with status ' + response.status;
}

export async function invoke<T = unknown>(name: string, args?: InvokeArgs): Promise<T> {
  let response: Response;
  try {
    response = await fetch(ipcUrl(name), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args ?? {}),
    });
  } catch (error) {
    // A request that never reached the host is still the host's failure,
    // reported like any other as a plain text.
    throw 'IPC request failed: ' + (error instanceof Error ? error.message : String(error));
  }
  if (response.status !== 200) throw await failureText(response);
  const text = await response.text();
  if (text === '') return undefined as T;
  try {
    return JSON.parse(text) as T;
  } catch {
    throw 'IPC answer is not JSON';
  }
}
