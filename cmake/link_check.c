/* Entry of a layer's link check: the DLL holds the layer, which must resolve downward. */
int kova_link_check_entry(void) { return 0; }
