import './startEarly';
import './styles/index.css';
import { startPage } from '@/shell/startPage';

void startPage();
