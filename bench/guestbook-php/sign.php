<?php
// Stores the posted name and message, then shows the first page of the guest book.
require __DIR__ . '/common.php';
$db = store();
$db->beginTransaction();
submit($db, (string) ($_POST['name'] ?? ''), (string) ($_POST['message'] ?? ''));
display($db, page_argument($_GET));
$db->commit();
