/// Printing the exported image from the editor: a hidden frame whose own
/// document holds only the image, printed through the frame's window.

export const printOpenFailedText = '印刷プレビューを開けませんでした';
export const printImageFailedText = '印刷用画像の準備に失敗しました';
export const frameRemovalDelayMs = 800;

const frameStyle = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;opacity:0;pointer-events:none';

/// Text as HTML character data or a quoted attribute value: file names on
/// Linux may hold <, >, & and ".
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);
}

export function printDocumentHtml(dataUrl: string, fileName: string): string {
  const name = escapeHtml(fileName);
  return `<!doctype html>
<html lang="ja"><head><meta charset="utf-8"><title>${name}</title>
<style>
@page { margin: 10mm; }
html, body { margin: 0; background: #ffffff; }
body { display: grid; place-items: center; min-height: 100vh; }
img { max-width: 100%; max-height: 100vh; object-fit: contain; }
</style></head>
<body><img src="${escapeHtml(dataUrl)}" alt="${name}"></body></html>`;
}

export interface PrintFrameDeps {
  document: Document;
  setTimeout(callback: () => void, ms: number): unknown;
}

/// Prints `dataUrl` through a hidden frame; settles once the print dialog has
/// been asked for, or fails with an Error whose message is the text to show.
export function printInFrame(dataUrl: string, fileName: string, deps: PrintFrameDeps): Promise<void> {
  const doc = deps.document;
  const frame = doc.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.setAttribute('style', frameStyle);
  doc.body.appendChild(frame);
  const removeLater = () => deps.setTimeout(() => frame.remove(), frameRemovalDelayMs);

  const frameDoc = frame.contentDocument;
  const frameWindow = frame.contentWindow;
  if (!frameDoc || !frameWindow) {
    frame.remove();
    return Promise.reject(new Error(printOpenFailedText));
  }
  frameDoc.open();
  frameDoc.write(printDocumentHtml(dataUrl, fileName));
  frameDoc.close();

  return new Promise<void>((resolve, reject) => {
    const image = frameDoc.querySelector('img');
    const print = () => {
      try {
        frameWindow.focus();
        frameWindow.print();
        resolve();
      } catch (error) {
        reject(error);
      } finally {
        removeLater();
      }
    };
    if (!image) {
      frame.remove();
      reject(new Error(printOpenFailedText));
      return;
    }
    if (image.complete && image.naturalWidth > 0) {
      print();
      return;
    }
    image.addEventListener('load', print, { once: true });
    image.addEventListener(
      'error',
      () => {
        removeLater();
        reject(new Error(printImageFailedText));
      },
      { once: true },
    );
  });
}
