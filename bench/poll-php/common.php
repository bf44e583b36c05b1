<?php
// The poll anchor for bench/poll.sh: what the pages with vynPoll tags do, written the usual PHP
// way. One row per poll holds its definition and every count (setup.php); PDO SQLite with
// prepared statements, one transaction per request; a vote is read, changed and written back
// inside BEGIN IMMEDIATE. The tally writes the same bar markup as the tag, byte for byte.
require __DIR__ . '/shell.php';

const POLL = 'Colours';
const OWNER = 'Admin';

function store(): PDO {
    $db = new PDO('sqlite:' . $_SERVER['POLL_DB'], null, null, [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ATTR_PERSISTENT => true,
        PDO::ATTR_TIMEOUT => 10,
    ]);
    $db->exec('PRAGMA synchronous=NORMAL');
    return $db;
}

// The poll's row, its post arguments decoded: [[argument, [[response, column], ...]], ...].
function read_poll(PDO $db): ?array {
    $query = $db->prepare('SELECT * FROM polls WHERE name = ? AND owner = ?');
    $query->execute([POLL, OWNER]);
    $poll = $query->fetch(PDO::FETCH_ASSOC);
    if ($poll === false) return null;
    $poll['arguments'] = json_decode($poll['arguments'], true);
    $poll['colors'] = explode(',', $poll['colors']);
    return $poll;
}

function esc(string $s): string {
    return strtr($s, ['&' => '&amp;', '<' => '&lt;', '>' => '&gt;', '"' => '&quot;',
                      "'" => '&#39;', '{' => '&#123;', '}' => '&#125;']);
}

function error_page(int $status, string $message): void {
    http_response_code($status);
    echo SHELL_HEAD, '<p>', $message, "</p>\n", SHELL_FOOT;
}

// The form as posted, every field in order, repeated names kept (a checkbox group arrives as one
// field per ticked box, which $_POST would fold into the last one); empty values are absent.
function posted_fields(): array {
    $fields = [];
    foreach (explode('&', file_get_contents('php://input')) as $pair) {
        if ($pair === '') continue;
        [$name, $value] = array_map('urldecode', explode('=', $pair, 2) + [1 => '']);
        if ($value !== '') $fields[] = [$name, $value];
    }
    return $fields;
}

// Adds one vote from the posted fields; false when nothing matched (the poll is unchanged).
function record_vote(PDO $db, array $poll, array $fields): bool {
    $columns = [];
    foreach ($poll['arguments'] as [$argument, $responses]) {
        foreach ($responses as [$response, $column]) {
            $columns[strtolower($argument) . "\x1f" . strtolower($response)] = $column;
        }
    }
    $changed = [];
    $highest = 0;
    $count = function (string $name, string $value) use (&$poll, &$changed, &$highest, $columns): bool {
        $column = $columns[strtolower($name) . "\x1f" . strtolower($value)] ?? null;
        if ($column === null) return false;
        $poll[$column] += 1;
        $changed[$column] = true;
        $highest = max($highest, $poll[$column]);
        return true;
    };
    $counted = false;
    foreach ($fields as [$name, $value]) {
        if ($count($name, $value)) {
            $counted = true;
            continue;
        }
        $pieces = explode(',', $value);
        if (count($pieces) <= 1) continue;
        foreach ($pieces as $piece) {
            if ($count($name, trim($piece, " \t\r\n"))) $counted = true;
        }
    }
    if (!$counted) return false;
    $set = 'vote_count = ?, max_count = ?';
    $values = [$poll['vote_count'] + 1, max($poll['max_count'], $highest)];
    foreach (array_keys($changed) as $column) {  // column names come from setup.php, never a form
        $set .= ", $column = ?";
        $values[] = $poll[$column];
    }
    $values[] = $poll['id'];
    $db->prepare("UPDATE polls SET $set WHERE id = ?")->execute($values);
    return true;
}

// ---- the tally, horizontal bars (the poll's bars are longer than wide)

// n / maximum * length in decimals of 8 places, rounded half away from zero as the tag's
// decimals do, written without trailing zeros.
function bar_length(int $n, int $maximum, int $length): string {
    if ($maximum === 0) return '0';
    $scaled = intdiv(2 * $n * 100000000 + $maximum, 2 * $maximum) * $length;
    $whole = intdiv($scaled, 100000000);
    $fraction = rtrim(sprintf('%08d', $scaled % 100000000), '0');
    return $fraction === '' ? (string) $whole : "$whole.$fraction";
}

// The colours in turn: eight 4-bit steps of color_cycle, step 1 lowest, 0 a skipped step.
final class ColorCycle {
    private int $step = 0;
    private int $steps;
    public function __construct(private array $colors, int $cycle) {
        $this->steps = $cycle === 0 ? 0x11111111 : $cycle;
    }
    public function next(): string {
        for ($tries = 0; $tries < 8; $tries++) {
            $this->step = $this->step % 8 + 1;
            if ($this->value($this->step) !== 0) break;
        }
        return $this->colors[($this->value($this->step) + 7) % 8];
    }
    public function from(int $step): string {
        $this->step = $step === 1 ? 8 : $step - 1;
        return $this->next();
    }
    private function value(int $step): int { return ($this->steps >> (4 * ($step - 1))) & 0xF; }
}

function bar_cell(string $width, string $height, string $color): string {
    return "<td width=\"$width\" height=\"$height\" bgcolor=\"$color\"><table><tr><td></td></tr></table>";
}

function entry(array $poll, string $name, int $n, string $color): string {
    $bar = "\r\n<table><tr>" . bar_cell(bar_length($n, $poll['max_count'], $poll['bar_length']),
                                         (string) $poll['bar_width'], $color) . '</td></tr></table>';
    return "\r\n<tr>\r\n<td width=\"125\">" . esc($name) . "\r\n</td>"
         . "\r\n<td>\r\n<table><tr><td>" . $bar . "\r\n</td><td>" . $n . "\r\n</td></tr></table>"
         . "\r\n</td>\r\n</tr>";
}

// Every post argument: its responses, then "No Response" for the submissions not counted there.
function whole_graph(array $poll): string {
    $cycle = new ColorCycle($poll['colors'], $poll['color_cycle']);
    $out = '<table>';
    foreach ($poll['arguments'] as $i => [$argument, $responses]) {
        if ($i > 0) $out .= '<tr><td colspan="2">&nbsp;</td></tr>';
        $fixed = $poll['color_cycle_method'] === 0 ? $cycle->next() : '';
        $color = fn() => esc($poll['color_cycle_method'] === 0 ? $fixed : $cycle->next());
        $sum = 0;
        foreach ($responses as [$response, $column]) {
            $sum += $poll[$column];
            $out .= entry($poll, $response, $poll[$column], $color());
        }
        if ($poll['vote_count'] > $sum) {
            $out .= entry($poll, 'No Response', $poll['vote_count'] - $sum, $color());
        }
    }
    return $out . "\r\n</table>";
}

// One response's bar on its own in the given colour.
function single_bar(array $poll, string $argument, string $response, string $color): string {
    $n = 0;
    foreach ($poll['arguments'] as [$a, $responses]) {
        foreach ($responses as [$r, $column]) {
            if (strcasecmp($a, $argument) === 0 && strcasecmp($r, $response) === 0) $n = $poll[$column];
        }
    }
    return "\r\n<table>\r\n\t<tr>\r\n\t\t<td>\r\n\t\t\t<table>\r\n\t\t\t\t<tr>\r\n\t\t\t\t\t"
         . bar_cell(bar_length($n, $poll['max_count'], $poll['bar_length']),
                    (string) $poll['bar_width'], esc($color))
         . "\r\n\t\t\t\t\t</td>\r\n\t\t\t\t</tr>\r\n\t\t\t</table>\r\n\t\t</td>"
         . "\r\n\t\t<td>\r\n\t\t\t" . $n . "\r\n\t\t</td>\r\n\t</tr>\r\n</table>";
}
