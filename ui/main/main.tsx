import { createRoot } from 'react-dom/client';
import { installDragRegions } from '../shared/host';
import '../shared/styles/app.css';
import { MainApp } from './MainApp';

installDragRegions();
const root = document.getElementById('root');
if (root) createRoot(root).render(<MainApp />);
