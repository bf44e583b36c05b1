<?php
// php setup.php DB N: creates the anchor's guest book store with N entries (run once, from the CLI).
// The index serves the search: this book's displayed entries, newest first by id.
[$_, $path, $n] = $argv;
$db = new PDO('sqlite:' . $path, null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
$db->exec('PRAGMA journal_mode=WAL');
$db->exec('CREATE TABLE entries(id INTEGER PRIMARY KEY AUTOINCREMENT,'
          . ' GuestbookName TEXT NOT NULL COLLATE NOCASE, Entry TEXT NOT NULL,'
          . ' JulianDay TEXT NOT NULL, Display INTEGER NOT NULL)');
$db->exec('CREATE INDEX entries_book ON entries(GuestbookName, Display)');
$_SERVER['GUESTBOOK_DB'] = $path;
require __DIR__ . '/common.php';
$db->beginTransaction();
for ($i = 1; $i <= (int) $n; $i++) {
    submit($db, "Visitor $i", "Message number $i: a short line of text a visitor left in the book.");
}
$db->commit();
$db->exec('ANALYZE');
