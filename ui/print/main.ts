import { convertFileSrc, getCurrentWindow } from '../shared/host';
import { readPrintHandOver } from './handOver';
import './print.css';

const loadFailedText = '印刷する画像を読み込めませんでした。ウィンドウを閉じてください。';

const message = document.getElementById('print-message') as HTMLParagraphElement;
const image = document.getElementById('print-image') as HTMLImageElement;
const handOverShot = readPrintHandOver();
let printStarted = false;

let closeAsked = false;

/// Printed or cancelled, the window has done its work.
function closeSoon(): void {
  if (closeAsked) return;
  closeAsked = true;
  window.setTimeout(() => {
    getCurrentWindow()
      .close()
      .catch(() => {});
  }, 150);
}

function startPrinting(): void {
  if (printStarted) return;
  printStarted = true;
  document.title = handOverShot?.fileName ?? '印刷';
  message.hidden = true;
  image.hidden = false;
  window.setTimeout(() => {
    // WebKitGTK's print() returns once its dialog has closed, and fires no
    // after-print event when the user cancelled.
    window.print();
    closeSoon();
  }, 250);
}

window.addEventListener('afterprint', closeSoon);

if (handOverShot) {
  image.alt = handOverShot.fileName;
  image.addEventListener('load', startPrinting, { once: true });
  image.addEventListener(
    'error',
    () => {
      message.textContent = loadFailedText;
    },
    { once: true },
  );
  image.src = convertFileSrc(handOverShot.path);
  if (image.complete && image.naturalWidth > 0) startPrinting();
} else {
  message.textContent = loadFailedText;
}
