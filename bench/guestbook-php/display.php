<?php
// Shows one page of the guest book (?page=N, default 1).
require __DIR__ . '/common.php';
$db = store();
$db->beginTransaction();
display($db, page_argument($_GET));
$db->commit();
