<?php
// php setup.php DB: creates the anchor's store with the poll bench/poll.sh defines in vynhost's
// console (scripts/seed_poll.sh): two post arguments and six responses, total votes on 300 x 18
// bars, a colour per response (steps Red, Green, Blue, Orange), one vote per browser by a
// 30-day cookie, active, no votes yet. One row holds the definition and every count; each
// response's count has a column of its own, named here and nowhere else.
$db = new PDO('sqlite:' . $argv[1], null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
$db->exec('PRAGMA journal_mode=WAL');
$arguments = [['colour', [['Red', 'r0'], ['Green', 'r1'], ['Blue', 'r2']]],
              ['pattern', [['Stripes', 'r3'], ['Spots', 'r4'], ['Checks', 'r5']]]];
$db->exec('CREATE TABLE polls(id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE,'
          . ' owner TEXT NOT NULL COLLATE NOCASE, active INTEGER NOT NULL, arguments TEXT NOT NULL,'
          . ' bar_length INTEGER NOT NULL, bar_width INTEGER NOT NULL,'
          . ' cookie_protection INTEGER NOT NULL, cookie_days INTEGER NOT NULL,'
          . ' color_cycle_method INTEGER NOT NULL, color_cycle INTEGER NOT NULL, colors TEXT NOT NULL,'
          . ' vote_count INTEGER NOT NULL, max_count INTEGER NOT NULL,'
          . ' r0 INTEGER NOT NULL, r1 INTEGER NOT NULL, r2 INTEGER NOT NULL,'
          . ' r3 INTEGER NOT NULL, r4 INTEGER NOT NULL, r5 INTEGER NOT NULL,'
          . ' UNIQUE(name, owner))');
$db->prepare('INSERT INTO polls VALUES(1, ?, ?, 1, ?, 300, 18, 1, 30, 1, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0)')
   ->execute(['Colours', 'Admin', json_encode($arguments), 0x5231,
              'Red,Blue,Green,Yellow,Orange,Purple,Black,White']);
