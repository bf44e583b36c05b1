<?php
// The guest book anchor for bench/guestbook.sh: what the page with a vynGuestbookDB tag does,
// written the usual PHP way. PDO SQLite with prepared statements; one transaction per request;
// entries newest first by id, PER_PAGE at a time, with the same paging figures; the same page
// shell as the vynhost pages (shell.php, which the script also turns into those pages).
require __DIR__ . '/shell.php';

const BOOK = 'Bench';
const PER_PAGE = 20;

function store(): PDO {
    $db = new PDO('sqlite:' . $_SERVER['GUESTBOOK_DB'], null, null, [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ATTR_PERSISTENT => true,
        PDO::ATTR_TIMEOUT => 10,
    ]);
    $db->exec('PRAGMA synchronous=NORMAL');
    return $db;
}

// Stores one entry: the visitor's name and message, HTML-escaped, in the page's markup.
function submit(PDO $db, string $name, string $message): void {
    $esc = fn(string $s) => htmlspecialchars($s, ENT_QUOTES | ENT_HTML5, 'UTF-8');
    $entry = '<div class="entry"><p><b>' . $esc($name) . '</b></p><p>' . $esc($message) . '</p></div>';
    $julian_day = sprintf('%.10F', 2440587.5 + (microtime(true) + date('Z')) / 86400);
    $db->prepare('INSERT INTO entries(GuestbookName, Entry, JulianDay, Display) VALUES(?, ?, ?, 1)')
       ->execute([BOOK, $entry, $julian_day]);
}

// Writes one page of entries and the paging figures inside the shell.
function display(PDO $db, int $page): void {
    $start = max(0, ($page - 1) * PER_PAGE);
    $count_query = $db->prepare('SELECT count(*) FROM entries WHERE GuestbookName = ? AND Display = 1');
    $count_query->execute([BOOK]);
    $count = (int) $count_query->fetchColumn();
    $query = $db->prepare('SELECT Entry FROM entries WHERE GuestbookName = ? AND Display = 1 '
                          . 'ORDER BY id DESC LIMIT ? OFFSET ?');
    $query->bindValue(1, BOOK);
    $query->bindValue(2, PER_PAGE, PDO::PARAM_INT);
    $query->bindValue(3, $start, PDO::PARAM_INT);
    $query->execute();
    $out = SHELL_HEAD;
    foreach ($query->fetchAll(PDO::FETCH_COLUMN) as $entry) $out .= $entry . "\r\n";
    $last = min($start + PER_PAGE, $count);
    $prev = $page <= 1 ? 0 : $page - 1;
    $next = $count <= $start + PER_PAGE ? 0 : $page + 1;
    $out .= strtr(SHELL_FIGURES, ['@COUNT@' => $count, '@FIRST@' => $start + 1, '@LAST@' => $last,
                                  '@PREV@' => $prev, '@NEXT@' => $next]);
    echo $out, SHELL_FOOT;
}

function page_argument(array $args): int {
    $page = filter_var($args['page'] ?? '1', FILTER_VALIDATE_INT, ['options' => ['min_range' => 0]]);
    return $page === false ? 1 : $page;
}
