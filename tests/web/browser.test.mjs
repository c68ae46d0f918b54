// The browser version in Debian's Chromium, headless, driven by puppeteer-core: build-web/ served
// on 127.0.0.1 by a small static server of this test, typed at with real keyboard events, its
// screen read from the page's DOM (xterm.js's DOM renderer) and compared with the screens and rows
// that the terminal's end-to-end tests expect (tests/data/, tests/e2e/).
//
// Settings: VORTANEX_CHROMIUM names the browser (default: chromium on PATH);
// VORTANEX_WEB_SCREENSHOT names the picture of page 1 the test takes (default
// build-wasm/web-page.png; docs/web-page.png is the README's); VX_TIMEOUT is the deadline of each
// wait in seconds (default 5).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(repository, 'build-web');
const data = path.join(repository, 'tests/data');
const timeoutMs = 1000 * Number(process.env.VX_TIMEOUT || 5);
// A waiting page sleeps in the browser's event loop: once its cursor has stopped blinking its main
// thread has next to nothing to do.
const idleLimitMsPerSecond = 5;

const freqPrompt = '    Required frequency of operation in MHz ?';
const countPrompt = '    How many elements are required in total?';
const destPrompt = '    Where do you want output to go         ?';
const pageTitle = (number) =>
  `║                        Loop Yagi Construction Details              PAGE ${number}    ║`;

const fixture = (name) => fs.readFileSync(path.join(data, name), 'utf8').replace(/\n$/, '').split('\n');

let server;
let siteUrl;
let browser;
let userDataDir;

function findChromium() {
  if (process.env.VORTANEX_CHROMIUM) return process.env.VORTANEX_CHROMIUM;
  for (const directory of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium or set VORTANEX_CHROMIUM');
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.ttf': 'font/ttf',
};

function startServer() {
  return new Promise((resolve) => {
    const handler = (request, response) => {
      const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      const file = path.join(site, wanted.endsWith('/') ? `${wanted}index.html` : wanted);
      if (!file.startsWith(site + path.sep)) {
        response.writeHead(403).end();
        return;
      }
      fs.readFile(file, (error, body) => {
        if (error) {
          response.writeHead(404).end();
          return;
        }
        response.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream' });
        response.end(body);
      });
    };
    const started = http.createServer(handler);
    started.listen(0, '127.0.0.1', () => resolve(started));
  });
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), 'build-web/ is missing: run make web');
  server = await startServer();
  siteUrl = `http://127.0.0.1:${server.address().port}/`;
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortanex-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  browser = await puppeteer.launch({
    executablePath: findChromium(), headless: false, userDataDir, args,
    defaultViewport: { width: 1000, height: 640 },
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

// --- the page and its screen

async function openPage() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.evaluateOnNewDocument(() => {
    // The print dialog is counted instead of opened; keys the page let through to the browser
    // are noted.
    window.printDialogs = 0;
    window.print = () => { window.printDialogs += 1; window.printedTitle = document.title; };
    window.keysLeftToBrowser = [];
    window.addEventListener('keydown', (event) => {
      if (!event.defaultPrevented) window.keysLeftToBrowser.push(event.key);
    });
  });
  const opened = Date.now();
  await page.goto(siteUrl);
  await waitForRow(page, 10, freqPrompt);
  page.msToTitleScreen = Date.now() - opened;
  return page;
}

async function screenRows(page) {
  return page.$$eval('#screen .xterm-rows > div',
    (rows) => rows.map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
}

async function waitFor(page, description, check) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const rows = await screenRows(page);
    if (await check(rows)) return rows;
    if (Date.now() > deadline) {
      assert.fail(`timed out waiting for ${description}; the screen:\n${rows.join('\n')}` +
        `${page.errors.length ? `\npage errors: ${page.errors.join('; ')}` : ''}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const waitForRow = (page, row, text) =>
  waitFor(page, `row ${row} = [${text}]`, (rows) => rows[row - 1] === text);
const waitForText = (page, text) =>
  waitFor(page, `text [${text}]`, (rows) => rows.some((row) => row.includes(text)));

async function expectScreen(page, expected, what) {
  const rows = await waitFor(page, what, (shown) => shown.join('\n') === expected.join('\n'));
  assert.deepEqual(rows, expected, what);
}

async function expectPage(page, number, fixtureName) {
  await waitForRow(page, 2, pageTitle(number));
  await expectScreen(page, fixture(fixtureName), fixtureName);
}

// The cursor mark the page draws: its shape by its height against the cell's.
async function cursorMark(page) {
  return page.evaluate(() => {
    const cursor = document.getElementById('cursor');
    if (cursor.hidden) return 'hidden';
    const cellHeight = document.querySelector('#screen .xterm-screen').clientHeight / 25;
    return cursor.getBoundingClientRect().height > cellHeight / 3 ? 'half block' : 'underline';
  });
}

async function statusLine(page) {
  return page.$eval('#status', (status) => {
    const button = status.querySelector('button');
    return { text: status.querySelector('#status-text').textContent,
      action: button.hidden ? '' : button.textContent };
  });
}

async function waitForStatus(page, text, action) {
  const deadline = Date.now() + timeoutMs;
  let shown;
  while (Date.now() < deadline) {
    shown = await statusLine(page);
    if (shown.text === text && shown.action === action) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual(shown, { text, action }, 'the line under the screen');
}

// --- keys

async function type(page, text) {
  await page.keyboard.type(text);
}

async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

async function pressWith(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

// The report's key wait first drops the keys typed ahead: press until the run has ended.
async function pressUntilEnded(page, key) {
  const deadline = Date.now() + timeoutMs;
  while ((await statusLine(page)).action !== 'Start again') {
    assert.ok(Date.now() < deadline, `the run did not end on ${key}`);
    await press(page, key);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  await waitForStatus(page, 'Vortanex has ended.', 'Start again');
}

async function answer(page, text) {
  await type(page, text);
  await press(page, 'Enter');
}

async function answerQuestions(page, frequency, count, destination) {
  await waitForRow(page, 10, freqPrompt);
  await answer(page, frequency);
  await waitForRow(page, 13, countPrompt);
  await answer(page, count);
  await waitForRow(page, 16, destPrompt);
  await answer(page, destination);
}

// --- processor time

// The page's main-thread busy time and the processor time of all the browser's processes, in
// milliseconds, over `seconds` of waiting.
async function idleCost(page, seconds) {
  const pageSession = await page.createCDPSession();
  const browserSession = await browser.target().createCDPSession();
  await pageSession.send('Performance.enable');
  const mainThread = async () => {
    const { metrics } = await pageSession.send('Performance.getMetrics');
    return 1000 * metrics.find((metric) => metric.name === 'TaskDuration').value;
  };
  const allProcesses = async () => {
    const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
    return 1000 * processInfo.reduce((sum, process) => sum + process.cpuTime, 0);
  };
  const [mainBefore, allBefore] = [await mainThread(), await allProcesses()];
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const [mainAfter, allAfter] = [await mainThread(), await allProcesses()];
  await pageSession.detach();
  await browserSession.detach();
  return { mainThreadMs: mainAfter - mainBefore, allProcessesMs: allAfter - allBefore };
}

async function measureIdle(page, what) {
  const seconds = 5;
  const cost = await idleCost(page, seconds);
  console.log(`# idle ${what} over ${seconds} s: page main thread ${cost.mainThreadMs.toFixed(1)} ms, ` +
    `all browser processes ${cost.allProcessesMs.toFixed(1)} ms of processor time`);
  return { cost, seconds };
}

async function assertIdle(page, what) {
  const { cost, seconds } = await measureIdle(page, what);
  assert.ok(cost.mainThreadMs <= idleLimitMsPerSecond * seconds,
    `${what}: the page's main thread was busy ${cost.mainThreadMs.toFixed(1)} ms in ${seconds} s`);
}

// --- the tests

test('the typical road: title screen, 1296 MHz 20 elements on the screen, pages 2 and 1, restart, quit', async () => {
  const page = await openPage();
  console.log(`# from opening the page to the title screen: ${page.msToTitleScreen} ms`);
  await expectScreen(page, fixture('title_screen.txt'), 'the title screen');
  await waitForStatus(page, '', '');
  await measureIdle(page, 'at the frequency question, the cursor blinking');
  await new Promise((resolve) => setTimeout(resolve, 6000));  // the cursor blinks for 10 s
  await assertIdle(page, 'at the frequency question, the cursor still');

  await answerQuestions(page, '1296', '20', 's');
  await expectPage(page, 1, 'page1_1296_20.txt');
  assert.equal(await cursorMark(page), 'hidden', 'the cursor on a report page');
  await assertIdle(page, 'on page 1');
  const picture = process.env.VORTANEX_WEB_SCREENSHOT || path.join(repository, 'build-wasm/web-page.png');
  await page.screenshot({ path: picture });

  await press(page, '2');
  await expectPage(page, 2, 'page2_1296_20.txt');
  await press(page, '1');
  await expectPage(page, 1, 'page1_1296_20.txt');

  await press(page, 'R');
  await waitForRow(page, 10, freqPrompt);
  await waitForText(page, "Design program for Loop Yagi's operating between 130 MHz and 2.5 GHz");
  const restarted = await screenRows(page);
  assert.deepEqual([restarted[12], restarted[15], restarted[24]], ['', '', ''],
    'no element-count or destination question and no page prompt after the restart');

  await answer(page, 'q');
  await waitForStatus(page, 'Vortanex has ended.', 'Start again');
  assert.equal((await screenRows(page))[9], `${freqPrompt} q`, 'the last screen stays');
  assert.deepEqual(page.errors, []);

  // Start again reloads the page: the screen is read only once the new page is there.
  await Promise.all([page.waitForNavigation({ timeout: timeoutMs }), page.click('#status-action')]);
  await waitForRow(page, 10, freqPrompt);
  await waitForStatus(page, '', '');
  await page.close();
});

test('retries, the editing keys, the keys the browser would take, and Ctrl-C giving *Break*', async () => {
  const page = await openPage();
  await answer(page, '2501');  // out of range: asked again
  await waitForRow(page, 10, freqPrompt);
  await type(page, '1x29 6');
  await press(page, 'Home', 'ArrowRight', 'Delete');
  await waitForRow(page, 10, `${freqPrompt} 129 6`);
  await pressWith(page, 'Control', 'ArrowRight');
  await pressWith(page, 'Control', 'End');
  await waitForRow(page, 10, `${freqPrompt} 129`);
  await press(page, 'Backspace');
  await type(page, '6');
  assert.equal(await cursorMark(page), 'underline', 'the cursor while overwriting');
  await press(page, 'Home', 'Insert');
  await type(page, '0');  // inserted: 01296
  await waitForRow(page, 10, `${freqPrompt} 01296`);
  assert.equal(await cursorMark(page), 'half block', 'the cursor while inserting');
  await press(page, 'Insert', 'Home', 'Delete', 'End');
  await waitForRow(page, 10, `${freqPrompt} 1296`);
  await press(page, 'Enter');

  await waitForRow(page, 13, countPrompt);
  await answer(page, '5.9');  // floor 5: asked again
  await waitForRow(page, 13, countPrompt);
  // Keys a browser acts on are the program's while the screen has focus: F5 does nothing, Tab
  // moves the answer on, Backspace deletes, Ctrl-W shows its glyph, which Esc clears.
  await page.evaluate(() => { window.notReloaded = true; window.keysLeftToBrowser = []; });
  await press(page, 'F5', 'Tab');
  await pressWith(page, 'Control', 'w');
  await press(page, 'Escape');
  await type(page, '2x');
  await press(page, 'Backspace');
  await type(page, '0');
  await press(page, 'Enter');
  await waitForRow(page, 16, destPrompt);
  assert.equal(await page.evaluate(() => window.notReloaded), true, 'F5 reloaded the page');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea')),
    true, 'Tab took the focus away from the screen');
  await press(page, 'Shift');  // a modifier alone is the browser's
  assert.deepEqual(await page.evaluate(() => window.keysLeftToBrowser), ['Control', 'Shift'],
    'keys the page left to the browser');

  await answer(page, 'screen');  // only S or P: asked again
  await waitForRow(page, 16, destPrompt);
  const rows = await screenRows(page);
  assert.equal(rows[13], '    Range 6 - 99 elements', 'the element-count hint');
  assert.equal(rows[16], '    (S) for screen or (P) for printer', 'the destination hint');
  await type(page, 'sp');
  await pressWith(page, 'Control', 'c');
  await waitForText(page, 'Hit any key to return to system');
  assert.equal((await screenRows(page))[15], `${destPrompt} sp*Break*`, '*Break* after the typed text');
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal((await statusLine(page)).action, '', 'the break ended the run before a key was pressed');
  await pressUntilEnded(page, 'x');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('"Redo from start", a pasted answer, Ctrl-Break, and the end of a fatal error report', async () => {
  const page = await openPage();
  await answer(page, '435,5');
  await waitForRow(page, 12, 'Redo from start');
  await waitForRow(page, 13, freqPrompt.trim());
  // Pasted text is typed in, line ends as Enter.
  await page.$eval('#screen .xterm-helper-textarea', (textarea) => {
    const clipboardData = new DataTransfer();
    clipboardData.setData('text/plain', '1296\n20\n');
    textarea.dispatchEvent(new ClipboardEvent('paste', { clipboardData, bubbles: true, cancelable: true }));
  });
  await waitForText(page, `${destPrompt.trim()}`);
  await pressWith(page, 'Control', 'Pause');
  await waitForText(page, 'Hit any key to return to system');
  await waitForText(page, `${destPrompt.trim()} *Break*`);
  await pressUntilEnded(page, 'Enter');

  // Start again reloads the page: the screen is read only once the new page is there.
  await Promise.all([page.waitForNavigation({ timeout: timeoutMs }), page.click('#status-action')]);
  await waitForRow(page, 10, freqPrompt);
  await answer(page, '1e400');  // beyond the double range
  await waitForText(page, 'Hit any key to return to system');
  const report = (await screenRows(page))[11];
  assert.match(report, /^Overflow in module VORTANEX at address [0-9A-F]{4}:[0-9A-F]{4}$/, 'the report');
  await pressUntilEnded(page, 'x');
  assert.equal((await screenRows(page))[11], report, 'the report stays on the screen');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('p gives the print view: the listing\'s 46 lines on an 11 by 8.5 inch page, then the print dialog', async () => {
  const page = await openPage();
  await answerQuestions(page, '1296', '20', 'p');
  await waitForRow(page, 10, freqPrompt);  // straight back to the title screen
  await waitForStatus(page, 'The listing went to the print dialog.', 'Print again');
  await page.waitForFunction(() => window.printDialogs === 1, { timeout: timeoutMs });

  const sent = fs.readFileSync(path.join(data, 'listing_1296_20.bin'), 'latin1');
  const setUpLine = '\x1bC\x00\x0b\r\n';
  assert.ok(sent.startsWith(setUpLine), 'the fixture starts with the set-up line');
  const listing = sent.slice(setUpLine.length).split('\r\n');
  assert.equal(listing.length, 46);
  const printed = await page.$$eval('#print-view .sheet', (sheets) => sheets.map((sheet) =>
    [...sheet.querySelectorAll('.printed-line')].map((line) => line.textContent)));
  assert.deepEqual(printed, [listing], 'one sheet holding the listing');
  assert.match(await page.$eval('#print-page-size', (style) => style.textContent),
    /@page \{ size: 8\.5in 11in;/, 'the page size');
  assert.equal(await page.evaluate(() => window.printedTitle), 'Vortanex 1296.000 MHz 20 elements',
    'the document printed is named after the design');

  // Another listing replaces the first and opens the dialog again.
  await answerQuestions(page, '1296', '20', 'P');
  await page.waitForFunction(() => window.printDialogs === 2, { timeout: timeoutMs });
  assert.equal(await page.$$eval('#print-view .printed-line', (lines) => lines.length), 46);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('opened from a file instead of a server, the page says what to do', async () => {
  const page = await browser.newPage();
  await page.goto(`file://${path.join(site, 'index.html')}`);
  await page.waitForFunction(() => document.getElementById('status-text').textContent.includes('web server'),
    { timeout: timeoutMs });
  assert.match((await statusLine(page)).text, /^Open this page from a web server \(see the README\)/);
  await page.close();
});
