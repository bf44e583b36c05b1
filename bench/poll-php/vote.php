<?php
// Counts the posted ballot (once per browser, by cookie), then thanks the voter.
require __DIR__ . '/common.php';
$db = store();
$db->exec('BEGIN IMMEDIATE');
$poll = read_poll($db);
if ($poll === null || !$poll['active']) {
    $db->exec('COMMIT');
    error_page(500, $poll === null ? 'The specified poll is undefined.' : 'This poll has not been activated.');
    exit;
}
$cookie = POLL . '_VYN_' . OWNER;
if (!$poll['cookie_protection'] || !isset($_COOKIE[$cookie])) record_vote($db, $poll, posted_fields());
$db->exec('COMMIT');
if ($poll['cookie_protection'] && !isset($_COOKIE[$cookie])) {
    $expires = $poll['cookie_days'] == 0 ? ''
        : ' expires=' . gmdate('D, d M Y H:i:s', time() + 86400 * $poll['cookie_days']) . ' GMT';
    $domain = explode(':', $_SERVER['HTTP_HOST'] ?? '')[0];  // the host name without the port
    header("Set-Cookie: $cookie=I Voted; path=/; domain=$domain;$expires", false);
}
echo SHELL_HEAD, SHELL_THANKS, SHELL_FOOT;
