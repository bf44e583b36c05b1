<?php
// The results: every answer of the poll as bars, then the Blue bar alone in its own colour.
require __DIR__ . '/common.php';
$db = store();
$db->beginTransaction();
$poll = read_poll($db);
$db->commit();
if ($poll === null) {
    error_page(500, 'The specified poll is undefined.');
    exit;
}
echo SHELL_HEAD, SHELL_WHOLE, whole_graph($poll), SHELL_BLUE,
     single_bar($poll, 'colour', 'Blue', '#3355cc'), SHELL_GRAPHS_END, SHELL_FOOT;
