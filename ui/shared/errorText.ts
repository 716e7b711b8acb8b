/// How a page turns a failure into the text it shows. The program's failures
/// arrive as plain strings, and the pages show the action's fixed text
/// instead; an error raised in the page itself shows its own message. Only
/// deleting all shots shows the command's own text (`showCommandText`).
export function failureText(error: unknown, fallback: string, showCommandText = false): string {
  if (error instanceof Error) return error.message;
  if (showCommandText && typeof error === 'string' && error !== '') return error;
  return fallback;
}

/// The error an opener of the page fails with: its own, or one with the
/// action's fixed text in place of the program's.
export function pageError(failure: unknown, fallback: string): Error {
  return failure instanceof Error ? failure : new Error(fallback);
}
