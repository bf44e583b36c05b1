<?php
// The page shell (about 2 KB) around the entries, the same for both servers: bench/guestbook.sh
// builds the vynhost pages from these texts, with vynGet in place of the @FIGURES@.
const SHELL_HEAD = <<<'HTML'
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Guest book</title>
<style>
body { font-family: sans-serif; max-width: 48em; margin: 2em auto; padding: 0 1em; color: #222; }
header, footer { border-bottom: 1px solid #ccc; padding: 0.5em 0; }
footer { border-top: 1px solid #ccc; border-bottom: none; font-size: 0.9em; color: #555; }
nav a { margin-right: 1em; }
.entry { border-top: 1px solid #eee; padding: 0.2em 0; }
.entry p { margin: 0.3em 0; }
form p { margin: 0.5em 0; }
</style>
</head>
<body>
<header>
<h1>Guest book</h1>
<nav><a href="/">Home</a> <a href="/about.html">About us</a> <a href="/news.html">News</a>
<a href="/contact.html">Contact</a> <a href="/display">Guest book</a></nav>
</header>
<p>Thank you for visiting our site. Please leave a few words in our guest book: tell us who you
are, where you found us and what you liked. Every message appears below, newest first, twenty to
a page. Be kind; messages that are rude or that advertise something are removed.</p>
<form method="post" action="/sign">
<p><label>Your name<br><input name="name" maxlength="60" required></label></p>
<p><label>Your message<br><textarea name="message" rows="4" cols="60" maxlength="2000" required></textarea></label></p>
<p><input type="submit" value="Sign the guest book"></p>
</form>
<div id="entries">

HTML;

const SHELL_FIGURES = <<<'HTML'
</div>
<p class="figures">Entries @FIRST@&ndash;@LAST@ of @COUNT@</p>
<p class="paging"><a href="/display?page=@PREV@">Newer entries</a> <a href="/display?page=@NEXT@">Older entries</a></p>

HTML;

const SHELL_FOOT = <<<'HTML'
<footer>
<p>This guest book is kept by the site's owners. Messages are stored with the moment they were
written and may be removed at any time. We never show your address or anything else that you
did not type into the form yourself.</p>
<p>Copyright 2026 The Example Society. All rights reserved.</p>
</footer>
</body>
</html>

HTML;
