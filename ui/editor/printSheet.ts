/// Printing the exported image from the editor. WebKitGTK prints a page's
/// own document reliably but a child frame only now and then, so the image
/// goes into a sheet of this document that shows alone when printing (the
/// print styles hide the rest), under the shot's file name as the title.

export const printOpenFailedText = '印刷プレビューを開けませんでした';
export const printImageFailedText = '印刷用画像の準備に失敗しました';
/// The sheet stays a while after printing has ended; WebKit may still be
/// drawing its pages when the after-print event comes.
export const sheetRemovalDelayMs = 3000;

export interface PrintSheetDeps {
  document: Document;
  window: Window;
  setTimeout(callback: () => void, ms: number): unknown;
}

/// Prints `dataUrl` alone; settles once printing has been asked for, or fails
/// with an Error whose message is the text to show.
export function printImageSheet(dataUrl: string, fileName: string, deps: PrintSheetDeps): Promise<void> {
  const doc = deps.document;
  const win = deps.window;
  const sheet = doc.createElement('div');
  sheet.className = 'editor-print-sheet';
  sheet.setAttribute('aria-hidden', 'true');
  const image = doc.createElement('img');
  image.alt = fileName;
  sheet.appendChild(image);
  if (!doc.body) return Promise.reject(new Error(printOpenFailedText));
  doc.body.appendChild(sheet);
  const removeLater = () => deps.setTimeout(() => sheet.remove(), sheetRemovalDelayMs);

  return new Promise<void>((resolve, reject) => {
    const print = () => {
      const title = doc.title;
      let ended = false;
      const end = () => {
        if (ended) return;
        ended = true;
        doc.title = title;
        removeLater();
      };
      win.addEventListener('afterprint', end, { once: true });
      doc.title = fileName;
      try {
        win.focus();
        win.print();
        resolve();
      } catch (error) {
        end();
        reject(error);
      }
    };
    image.addEventListener('load', print, { once: true });
    image.addEventListener(
      'error',
      () => {
        removeLater();
        reject(new Error(printImageFailedText));
      },
      { once: true },
    );
    image.src = dataUrl;
  });
}
