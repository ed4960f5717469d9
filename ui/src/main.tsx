import './startEarly';
import './styles/index.css';

// The page script proper is a module of its own, linked from the page for preloading: it arrives
// alongside this one, but is parsed only after the face networks' files have been asked for.
void import('@/shell/startPage').then(({ startPage }) => startPage());
