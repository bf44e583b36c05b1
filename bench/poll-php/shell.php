<?php
// The page shell (about 1.5 KB) around the poll's output, the same for both servers:
// bench/poll.sh builds the vynhost pages from these texts, with the tags in place of the parts.
const SHELL_HEAD = <<<'HTML'
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Colours poll</title>
<style>
body { font-family: sans-serif; max-width: 48em; margin: 2em auto; padding: 0 1em; color: #222; }
header, footer { border-bottom: 1px solid #ccc; padding: 0.5em 0; }
footer { border-top: 1px solid #ccc; border-bottom: none; font-size: 0.9em; color: #555; }
nav a { margin-right: 1em; }
</style>
</head>
<body>
<header>
<h1>Which colours do you like?</h1>
<nav><a href="/">Home</a> <a href="/about.html">About us</a> <a href="/news.html">News</a>
<a href="/vote">Vote</a> <a href="/tally">Results</a></nav>
</header>

HTML;

// The thank-you page after a vote.
const SHELL_THANKS = <<<'HTML'
<p>Thank you for voting. Your vote is counted once per browser; come back in a month to vote
again, or look at the results to see how the other visitors answered.</p>

HTML;

// Around the two graphs of the results page.
const SHELL_WHOLE = "<h2>All answers</h2>\n<div id=\"whole\">\n";
const SHELL_BLUE = "\n</div>\n<h2>Blue alone</h2>\n<div id=\"blue\">\n";
const SHELL_GRAPHS_END = "\n</div>\n";

const SHELL_FOOT = <<<'HTML'
<footer>
<p>This poll is kept by the site's owners. We count one vote per browser and store nothing about
you but the answers you ticked.</p>
<p>Copyright 2026 The Example Society. All rights reserved.</p>
</footer>
</body>
</html>

HTML;
