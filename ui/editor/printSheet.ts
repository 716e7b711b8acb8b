/// Printing the exported image from the editor. WebKitGTK prints a page's
/// own document reliably but a child frame only now and then, so the image
/// goes into a sheet of this document that shows alone when printing (the
/// print styles hide the rest), under the shot's file name as the title.
///
/// The document holds at most one sheet: each print puts its image in place
/// of the last one. WebKitGTK fires no after-print event when its dialog was
/// cancelled, and may still be drawing a print's pages after `print()` has
/// returned, so no moment is sure to be after a print; a sheet left in the
/// document is hidden on screen and never printed beside another.

export const printOpenFailedText = '印刷プレビューを開けませんでした';
export const printImageFailedText = '印刷用画像の準備に失敗しました';
const sheetClass = 'editor-print-sheet';

export interface PrintSheetDeps {
  document: Document;
  window: Window;
}

/// Prints `dataUrl` alone; settles once the print dialog has closed, or fails
/// with an Error whose message is the text to show.
export function printImageSheet(dataUrl: string, fileName: string, deps: PrintSheetDeps): Promise<void> {
  const doc = deps.document;
  const win = deps.window;
  if (!doc.body) return Promise.reject(new Error(printOpenFailedText));
  for (const old of doc.querySelectorAll(`.${sheetClass}`)) old.remove();
  const sheet = doc.createElement('div');
  sheet.className = sheetClass;
  sheet.setAttribute('aria-hidden', 'true');
  const image = doc.createElement('img');
  image.alt = fileName;
  sheet.appendChild(image);
  doc.body.appendChild(sheet);

  return new Promise<void>((resolve, reject) => {
    const print = () => {
      const title = doc.title;
      doc.title = fileName;
      try {
        win.focus();
        win.print();
        resolve();
      } catch (error) {
        reject(error);
      } finally {
        doc.title = title;
      }
    };
    image.addEventListener('load', print, { once: true });
    image.addEventListener(
      'error',
      () => {
        sheet.remove();
        reject(new Error(printImageFailedText));
      },
      { once: true },
    );
    image.src = dataUrl;
  });
}
