// A kit as a screen read it; location and status are there when the read populated them.
export type KitRef = {
  id: number | string;
  name?: string | null;
  barcode?: string | null;
  location?: { id: number | string; name?: string | null } | null;
  status?: { id: number | string; label?: string | null } | null;
};

export type KitTransition = { location?: number; status?: number; notify?: number[] };

export type KitField = 'location' | 'status';
