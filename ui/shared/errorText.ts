/// The text a page shows for a failure: the message of an error raised in the
/// page itself, otherwise the action's fixed text. The program's failures
/// arrive as plain strings, so their own texts never reach the user here.
export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error ? error.message : fallback;
}
