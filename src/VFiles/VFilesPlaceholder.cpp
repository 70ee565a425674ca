// Holds the file-format library's place until its first sources arrive.
