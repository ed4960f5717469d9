export { ListCard, countLabel, type ListCardProps, type CardStatus, type CardLocation } from './ListCard';
export { CardEditMenu, editMenuEntries, type CardEditMenuProps, type CardType } from './CardEditMenu';
