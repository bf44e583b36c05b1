<?php
// php setup.php DB N [INDEXES]: creates the anchor's guest book store with N entries (run once,
// from the CLI). INDEXES "composite" (default): one index serves the search and its count, this
// book's displayed entries newest first by id. "per-field": one index per indexed field, as
// vynhost's store makes them.
[$path, $n, $indexes] = array_slice($argv, 1) + [2 => 'composite'];
$db = new PDO('sqlite:' . $path, null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
$db->exec('PRAGMA journal_mode=WAL');
$db->exec('CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT,'
          . ' GuestbookName TEXT NOT NULL COLLATE NOCASE, Entry TEXT NOT NULL,'
          . ' JulianDay TEXT NOT NULL, Display INTEGER NOT NULL)');
if ($indexes === 'per-field') {
    $db->exec('CREATE INDEX entries_name ON entries(GuestbookName)');
    $db->exec('CREATE INDEX entries_display ON entries(Display)');
} else {
    $db->exec('CREATE INDEX entries_book ON entries(GuestbookName, Display)');
}
$_SERVER['GUESTBOOK_DB'] = $path;
require __DIR__ . '/common.php';
$db->beginTransaction();
for ($i = 1; $i <= (int) $n; $i++) {
    submit($db, "Visitor $i", "Message number $i: a short line of text a visitor left in the book.");
}
$db->commit();
$db->exec('ANALYZE');
