<?php
// The store of the grading anchor (bench/quiz-grading.sh): the quiz's twenty questions with their
// answers and points, and its grade table with the student's name and ID (unique), the grade and
// one column per question, as the printed quiz keeps them.
//   php setup.php STORE_FILE NAMES_FILE ANSWERS_FILE
[, $file, $names_file, $answers_file] = $argv;
$names = file($names_file, FILE_IGNORE_NEW_LINES);
$answers = file($answers_file, FILE_IGNORE_NEW_LINES);
$db = new PDO('sqlite:' . $file, null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
$db->exec('PRAGMA journal_mode=WAL');
$db->exec('CREATE TABLE questions (quiz TEXT, owner TEXT, number INTEGER, post_argument TEXT,
           answer TEXT, points TEXT)');
$db->exec('CREATE INDEX questions_quiz ON questions (quiz, owner)');
$columns = '';
foreach ($names as $i => $name) $columns .= ", a$i TEXT NOT NULL DEFAULT ''";
$db->exec("CREATE TABLE grades (last_name TEXT, first_name TEXT, id TEXT UNIQUE COLLATE NOCASE,
           grade TEXT $columns)");
$add = $db->prepare('INSERT INTO questions VALUES (?, ?, ?, ?, ?, ?)');
foreach ($names as $i => $name) $add->execute(['Bench', 'Admin', $i + 1, $name, $answers[$i], '2']);
