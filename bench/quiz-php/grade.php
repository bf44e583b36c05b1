<?php
// The grading anchor for bench/quiz-grading.sh: what a page with vynQuiz in grade mode does for a
// composite quiz, the usual PHP way. Reads the quiz's questions, scores each posted answer
// (letter case ignored, exact decimals in ten-thousandths), and inserts one grade row with the
// answers as typed; the unique ID refuses a second submission.
$db = new PDO('sqlite:' . $_SERVER['QUIZ_DB'], null, null, [
    PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
    PDO::ATTR_PERSISTENT => true,
    PDO::ATTR_TIMEOUT => 10,
]);
$db->exec('PRAGMA synchronous=NORMAL');
$query = $db->prepare('SELECT post_argument, answer, points FROM questions
                       WHERE quiz = ? AND owner = ? ORDER BY number');
$query->execute(['Bench', 'Admin']);
$total = 0;  // ten-thousandths
$columns = ['last_name', 'first_name', 'id', 'grade'];
$values = [$_POST['vynQuiz_LastName'] ?? '', $_POST['vynQuiz_FirstName'] ?? '',
           $_POST['vynQuiz_ID'] ?? null, ''];
foreach ($query->fetchAll(PDO::FETCH_NUM) as $i => [$name, $answer, $points]) {
    $key = str_replace('.', '_', $name);  // PHP's form decoding renames dots
    if (!isset($_POST[$key])) continue;
    if (strcasecmp($_POST[$key], $answer) === 0) $total += (int) round((float) $points * 10000);
    $columns[] = "a$i";
    $values[] = $_POST[$key];
}
$values[3] = rtrim(rtrim(sprintf('%d.%04d', intdiv($total, 10000), $total % 10000), '0'), '.');
try {
    $db->prepare('INSERT INTO grades (' . implode(',', $columns) . ') VALUES (' .
                 implode(',', array_fill(0, count($columns), '?')) . ')')->execute($values);
} catch (PDOException $e) {
    if ($e->getCode() !== '23000') throw $e;
    http_response_code(500);
    echo "You may only submit a quiz one time.\nThis action cannot be bypassed.\n";
    exit;
}
echo '<p>Your score: ' . $values[3] . "</p>\n";
