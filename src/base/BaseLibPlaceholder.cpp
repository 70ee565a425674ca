// Holds the base library's place until its first sources arrive.
