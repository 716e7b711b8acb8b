import { createRoot } from 'react-dom/client';
import { CaptureOverlay } from './CaptureOverlay';
import './overlay.css';

const root = document.getElementById('root');
if (root) createRoot(root).render(<CaptureOverlay />);
