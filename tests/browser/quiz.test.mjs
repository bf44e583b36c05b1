// The quiz console in headless Chromium, from an empty data folder: a quiz author (in the group
// "admin", the console's gate) creates a category, writes questions (a typed-answer question with
// one choice, one with four and one with eight), builds a composite quiz by hand from the
// databank and another with Generate, and edits the first one's points.
//
// The author's account is made the way a site owner makes one: a one-off addUser page rendered
// by `vynhost render` against the test's data folder. vynhost then serves the demo site on
// 127.0.0.1 with a port the system picks. Screenshots of the home page, the question editor and
// the composite quiz editor go to tests/browser/artifacts/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  addAdminTag, button, chromiumOptions, press, pressInRow, pressNamed, renderOnce, root, row,
  screenshot, startVynhost, stopVynhost,
} from './harness.mjs';

const author = { username: 'quizmaster', password: 'Multiple-Choice-8' };
let work, server, baseUrl, browser;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vynhost-quiz-'));
  const data = path.join(work, 'data');
  renderOnce({ site: path.join(work, 'owner-site'), data, page: 'add-owner.html',
    html: addAdminTag(author) + '<p>added</p>' });
  ({ server, baseUrl } = await startVynhost({ site: path.join(root, 'examples/site'), data }));
  browser = await chromium.launch(chromiumOptions);
});

after(async () => {
  if (browser) await browser.close();
  await stopVynhost(server);
  if (work) rmSync(work, { recursive: true, force: true });
});

// The texts of the console's list rows (the alternating greys), first cells only.
const rowNames = (page) => page.locator('tr[bgcolor="#cccccc"] > td:first-child, ' +
  'tr[bgcolor="#aaaaaa"] > td:first-child').allTextContents();

async function writeQuestion(page, { question, choices, answer, difficulty }) {
  await pressNamed(page, 'New');
  // The editor starts with four choices; the buttons make as many as the question needs.
  for (let n = 4; n < choices.length; ++n) await pressNamed(page, 'Add Answer');
  for (let n = 4; n > choices.length; --n) await pressNamed(page, 'Remove Answer');
  const letters = choices.map((_, i) => String.fromCharCode(65 + i));
  assert.equal(await page.locator('textarea[name^="vynQuiz_AnswerChoice"]').count(),
    choices.length, question);
  await page.fill('textarea[name="vynQuiz_Question"]', question);
  for (const [i, text] of choices.entries()) {
    await page.fill(`textarea[name="vynQuiz_AnswerChoice${letters[i]}"]`, text);
  }
  await page.selectOption('select[name="vynQuiz_Answer"]', answer);
  await page.selectOption('select[name="vynQuiz_Difficulty"]', String(difficulty));
  return letters;
}

test('an author keeps a databank and builds composite quizzes by hand and by Generate',
  async (t) => {
    const stranger = await browser.newContext();
    assert.equal((await stranger.request.get(`${baseUrl}/quiz/admin.html`)).status(), 401,
      'the console is closed to visitors');
    await stranger.close();

    const context = await browser.newContext({ httpCredentials: author });
    const page = await context.newPage();
    assert.equal((await page.goto(`${baseUrl}/quiz/admin.html`)).status(), 200);
    await page.getByText('Quiz Administration').waitFor();
    await screenshot(t, page, 'quiz-home.png');

    // A category.
    await pressNamed(page, 'Create Questions');
    await page.fill('input[name="vynQuiz_Category"]', 'Geography');
    await pressNamed(page, 'Create');
    assert.deepEqual(await rowNames(page), ['Geography']);
    await pressInRow(page, 'Geography', 'Edit');

    // Three questions: four choices, one typed answer, eight choices.
    const questions = [
      { question: 'Which river flows through Vienna?', choices: ['Rhine', 'Danube', 'Elbe', 'Po'],
        answer: 'B', difficulty: 2 },
      { question: 'Type the capital of Italy.', choices: ['Rome'], answer: 'A', difficulty: 1 },
      { question: 'Which of these is the highest mountain?',
        choices: ['Mont Blanc', 'Elbrus', 'Kilimanjaro', 'Denali', 'Aconcagua', 'Vinson',
          'Kosciuszko', 'Everest & "friends" </textarea>'],
        answer: 'H', difficulty: 7 },
    ];
    for (const q of questions) {
      await writeQuestion(page, q);
      if (q.choices.length === 8) await screenshot(t, page, 'quiz-question-editor.png');
      await pressNamed(page, 'Save');
    }
    for (const q of questions) {
      assert.equal(await row(page, q.question).count(), 1, q.question);
    }

    // The eight-choice question comes back exactly as typed, its answer selected.
    await pressInRow(page, questions[2].question, 'Edit');
    assert.equal(await page.locator('textarea[name^="vynQuiz_AnswerChoice"]').count(), 8);
    assert.equal(await page.inputValue('textarea[name="vynQuiz_AnswerChoiceH"]'),
      questions[2].choices[7]);
    assert.equal(await page.inputValue('select[name="vynQuiz_Answer"]'), 'H');
    assert.equal(await page.inputValue('select[name="vynQuiz_Difficulty"]'), '7');
    await pressNamed(page, 'Cancel');
    await pressNamed(page, 'Back');
    await pressNamed(page, 'Back');

    // A composite quiz by hand: two questions added from the databank.
    await pressNamed(page, 'Edit Composite Quizzes');
    await page.fill('input[name="vynQuiz_QuizName"]', 'Hand Made');
    await pressNamed(page, 'Create');
    await pressInRow(page, 'Hand Made', 'Edit');
    for (const q of [questions[0], questions[2]]) {
      await pressNamed(page, 'Add');
      await pressInRow(page, 'Geography', 'Select');
      await pressInRow(page, q.question, 'View Question');
      await pressNamed(page, 'Add To Quiz');
      await pressNamed(page, 'Back');
      await pressNamed(page, 'Back');
    }
    for (const q of [questions[0], questions[2]]) {
      assert.equal(await row(page, q.question).count(), 1, q.question);
    }
    // Edit: the second question is worth 10 points.
    const second = row(page, questions[2].question);
    await second.locator('input[name="vynQuiz_PointValue"]').fill('10');
    await press(page, button(second, 'Update'));
    assert.equal(
      Number(await row(page, questions[2].question).locator('input[name="vynQuiz_PointValue"]')
        .inputValue()), 10);
    await screenshot(t, page, 'quiz-composite-editor.png');
    await pressNamed(page, 'Back');

    // A composite quiz by Generate: every question of the category, in random order.
    await page.fill('input[name="vynQuiz_QuizName"]', 'Generated');
    await pressNamed(page, 'Create');
    await pressInRow(page, 'Generated', 'Generate');
    await page.fill('input[name="vynQuiz_QuestionCount"]', '3');
    await page.selectOption('select[name="vynQuiz_Category"]', 'Geography');
    await pressNamed(page, 'Generate');
    await pressInRow(page, 'Generated', 'Edit');
    for (const q of questions) {
      assert.equal(await row(page, q.question).count(), 1, q.question);
    }
    // Asking for more than the databank holds adds nothing and says why.
    await pressNamed(page, 'Back');
    await pressInRow(page, 'Generated', 'Generate');
    await page.fill('input[name="vynQuiz_QuestionCount"]', '4');
    await pressNamed(page, 'Populate');
    await page.getByText('There were not enough questions matching the given criteria to ' +
      'generate a quiz containing 4 questions.').waitFor();
    await context.close();
  });
