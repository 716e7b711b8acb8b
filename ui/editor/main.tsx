import { createRoot } from 'react-dom/client';
import '../shared/styles/app.css';
import { EditorPage } from './EditorPage';
import './editor.css';

const root = document.getElementById('root');
if (root) createRoot(root).render(<EditorPage />);
