// A composite quiz from the databank to a grade, in headless Chromium: the teacher writes three
// questions, generates the quiz "Sampler" and prints it into the site; a student opens the demo's
// quiz page (which includes the printed form), answers and submits; a second submission with the
// same ID is turned away; the teacher sees the grade, opens "View Details" in its own window and
// exports the grades to a file.
//
// The demo site is copied to a scratch folder first, since printing and exporting write files
// beside the console page. Screenshots go to tests/browser/artifacts/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  addAdminTag, button, chromiumOptions, press, pressInRow, pressNamed, renderOnce, root, row,
  screenshot, startVynhost, stopVynhost,
} from './harness.mjs';

const teacher = { username: 'teacher', password: 'Red-Pen-Grade-9' };
let work, site, server, baseUrl, browser;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-grades-'));
  site = path.join(work, 'site');
  cpSync(path.join(root, 'examples/site'), site, { recursive: true });
  rmSync(path.join(site, 'quiz/sampler-form.txt'), { force: true });  // a seeded demo's own
  const data = path.join(work, 'data');
  renderOnce({ site: path.join(work, 'owner-site'), data, page: 'add-owner.html',
    html: addAdminTag(teacher) + '<p>added</p>' });
  ({ server, baseUrl } = await startVynhost({ site, data }));
  browser = await chromium.launch(chromiumOptions);
});

after(async () => {
  if (browser) await browser.close();
  await stopVynhost(server);
  if (work) rmSync(work, { recursive: true, force: true });
});

const questions = [
  { question: 'What is 2 + 2?', choices: ['3', '4'], answer: 'B' },
  { question: 'Type the word cat.', choices: ['cat'], answer: 'A' },
  { question: 'Which letter comes eighth?', choices: [...'ABCDEFGH'], answer: 'H' },
];

test('a printed quiz is taken once per ID, graded, viewed and exported', async (t) => {
  const teacherContext = await browser.newContext({ httpCredentials: teacher });
  const admin = await teacherContext.newPage();
  assert.equal((await admin.goto(`${baseUrl}/quiz/admin.html`)).status(), 200);

  // The databank: one category, three questions of 2, 1 and 8 choices.
  await pressNamed(admin, 'Create Questions');
  await admin.fill('input[name="vynQuiz_Category"]', 'Basics');
  await pressNamed(admin, 'Create');
  await pressInRow(admin, 'Basics', 'Edit');
  for (const q of questions) {
    await pressNamed(admin, 'New');
    for (let n = 4; n < q.choices.length; ++n) await pressNamed(admin, 'Add Answer');
    for (let n = 4; n > q.choices.length; --n) await pressNamed(admin, 'Remove Answer');
    await admin.fill('textarea[name="vynQuiz_Question"]', q.question);
    for (const [i, text] of q.choices.entries()) {
      await admin.fill(`textarea[name="vynQuiz_AnswerChoice${String.fromCharCode(65 + i)}"]`, text);
    }
    await admin.selectOption('select[name="vynQuiz_Answer"]', q.answer);
    await pressNamed(admin, 'Save');
  }
  await pressNamed(admin, 'Back');
  await pressNamed(admin, 'Back');

  // "Sampler", generated from all three (5 points each), printed with name, ID and a time limit.
  await pressNamed(admin, 'Edit Composite Quizzes');
  await admin.fill('input[name="vynQuiz_QuizName"]', 'Sampler');
  await pressNamed(admin, 'Create');
  await pressInRow(admin, 'Sampler', 'Generate');
  await admin.fill('input[name="vynQuiz_QuestionCount"]', '3');
  await pressNamed(admin, 'Generate');
  await pressInRow(admin, 'Sampler', 'Print');
  await admin.check('input[name="vynQuiz_ID"]');
  await admin.check('input[name="vynQuiz_StartTime"]');
  await admin.selectOption('select[name="vynQuiz_TimeLimitMinutes"]', '15');
  assert.equal(await admin.inputValue('input[name="vynQuiz_PrintFileName"]'), 'Sampler.txt');
  await admin.fill('input[name="vynQuiz_PrintFileName"]', 'sampler-form.txt');
  await screenshot(t, admin, 'quiz-print-form.png');
  await pressNamed(admin, 'Print');
  assert.match(readFileSync(path.join(site, 'quiz/sampler-form.txt'), 'latin1'),
    /vynQuiz_LastName/);

  // The student: right, right (typed in capitals: answers ignore case), wrong: 10 of 15 points.
  const takeQuiz = async (context) => {
    const page = await context.newPage();
    assert.equal((await page.goto(`${baseUrl}/quiz/take.html`)).status(), 200);
    await page.fill('input[name="vynQuiz_LastName"]', 'Lovelace');
    await page.fill('input[name="vynQuiz_FirstName"]', 'Ada');
    await page.fill('input[name="vynQuiz_ID"]', 'S-1815');
    const table = (q) => page.locator('table')
      .filter({ has: page.locator('b', { hasText: q.question }) }).last();
    await table(questions[0]).locator('input[type="radio"][value="B"]').check();
    await table(questions[1]).locator('input[type="text"]').fill('CAT');
    await table(questions[2]).locator('select').selectOption('C');
    return page;
  };
  const studentContext = await browser.newContext();
  const student = await takeQuiz(studentContext);
  await screenshot(t, student, 'quiz-take.png');
  await Promise.all([student.waitForNavigation(), student.click('button[type="submit"]')]);
  assert.match(await student.locator('body').textContent(), /Your score: 10 of 10 points/);
  // The same ID again: refused, and nothing more is stored (the grades below hold one row).
  const again = await takeQuiz(studentContext);
  await Promise.all([again.waitForNavigation(), again.click('button[type="submit"]')]);
  assert.match(await again.locator('body').textContent(), /You may only submit a quiz one time\./);
  await studentContext.close();

  // The teacher's grades.
  await pressNamed(admin, 'Back');
  await pressNamed(admin, 'Manage Composite Quizzes');
  await pressInRow(admin, 'Sampler', 'View Grades');
  const grade = row(admin, 'Lovelace');
  assert.equal(await grade.count(), 1);
  assert.match(await grade.textContent(), /Lovelace\s*Ada\s*10/);
  await screenshot(t, admin, 'quiz-grades.png');
  const [details] = await Promise.all([admin.waitForEvent('popup'),
    button(admin, 'View Details').click()]);
  await details.waitForLoadState();
  assert.match(await details.locator('body').textContent(), /"Sampler" Quiz Grades/);
  assert.match(await details.locator('body').textContent(), /Lovelace/);
  assert.equal(await details.evaluate(() => window.name), 'printable');
  await screenshot(t, details, 'quiz-grade-details.png');
  await details.close();

  await pressNamed(admin, 'Back');
  await pressInRow(admin, 'Sampler', 'Export');
  for (const box of ['vynQuiz_LastName', 'vynQuiz_ID', 'vynQuiz_Grade', 'vynQuiz_Answers']) {
    await admin.check(`input[name="${box}"]`);
  }
  await admin.fill('input[name="vynQuiz_ExportFileLocation"]', 'grades.txt');
  await pressNamed(admin, 'Export');
  const lines = readFileSync(path.join(site, 'quiz/grades.txt'), 'latin1').split('\r\n');
  assert.equal(lines.length, 3, 'a header, one grade and the final line end');
  assert.match(lines[0], /^Last Name\tID\tGrade\t/);
  assert.deepEqual(lines[1].split('\t').slice(0, 3), ['Lovelace', 'S-1815', '10']);
  assert.deepEqual(lines[1].split('\t').slice(3).sort(), ['B', 'C', 'CAT']);
  await teacherContext.close();
});
