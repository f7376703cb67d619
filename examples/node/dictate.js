#!/usr/bin/env node
// Dictate at a terminal through velmora-speech, as a host application does.
//
// Starts the tool, shows the transcript as it grows, stops the tool on Enter
// or Ctrl-C by writing "stop", then prints the final text, or what went wrong.
//
//     dictate.js [--tool PATH] [--locale ID]
'use strict';

const { spawn } = require('node:child_process');
const readline = require('node:readline');
const { parseArgs } = require('node:util');

// The tool delivers its last record within 5 s of a stop; later than this, it is stuck.
const STOP_TIMEOUT_MS = 7000;

// What the user can do about each error, said after the tool's own message.
const ADVICE = {
  permission_denied: 'Allow it, then dictate again.',
  on_device_unavailable: 'Choose another language, or add a speech model for this one (see velmora-speech(1)).',
  audio_failed: 'Check that a microphone is connected and that the sound system is running.',
  recognition_failed: 'Please dictate again.',
};

const terminal = process.stdout.isTTY;

// On a terminal, one line rewritten with the end of the transcript; otherwise a line per change.
function showPartial(text) {
  if (terminal) {
    readline.cursorTo(process.stdout, 0);
    readline.clearLine(process.stdout, 0);
    process.stdout.write(text.slice(-(process.stdout.columns - 1)));
  } else {
    console.log(`... ${text}`);
  }
}

function say(text, stream = process.stdout) {
  if (terminal) {
    readline.cursorTo(process.stdout, 0);
    readline.clearLine(process.stdout, 0);
  }
  stream.write(`${text}\n`);
}

// Shows one record; returns it when it ends the run (final or error).
function show(record) {
  switch (record.type) {
    case 'ready':
      say('Listening. Press Enter or Ctrl-C to stop.');
      return null;
    case 'partial':
      showPartial(record.text);
      return null;
    case 'final':
      say(record.text ? `You said: ${record.text}` : 'Nothing was heard.');
      return record;
    case 'error':
      say(`${record.message}\n${ADVICE[record.code] ?? ''}`, process.stderr);
      return record;
    default: // "silence" (a pause in the speech) needs nothing here.
      return null;
  }
}

function dictate(tool, args) {
  const child = spawn(tool, args, {
    stdio: ['pipe', 'pipe', 'inherit'],
    detached: true, // Ctrl-C reaches this host only, which stops the tool with "stop"
  });
  let outcome = null;
  let killTimer = null;

  // Waits for the tool to exit, and kills it if it has not within STOP_TIMEOUT_MS.
  function end() {
    killTimer ??= setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
  }

  function stop() {
    if (killTimer) return;
    child.stdin.end('stop\n');
    end();
  }

  child.stdin.on('error', () => {}); // it has ended already
  child.on('error', (error) => {
    say(`velmora-speech could not be started (${tool}): ${error.message}`, process.stderr);
    process.exit(1);
  });

  const records = readline.createInterface({ input: child.stdout, crlfDelay: Infinity });
  records.on('line', (line) => {
    if (outcome) return;
    outcome = show(JSON.parse(line));
    // The record that ends the run is the last line: the tool exits now.
    if (outcome) end();
  });

  // Enter, the end of input, or Ctrl-C.
  const keyboard = readline.createInterface({ input: process.stdin });
  keyboard.on('line', stop);
  keyboard.on('close', stop);
  process.on('SIGINT', stop);

  child.on('close', (status, signal) => {
    clearTimeout(killTimer);
    if (outcome) process.exit(outcome.type === 'final' ? 0 : 1);
    if (signal === 'SIGKILL') {
      say(`velmora-speech did not stop within ${STOP_TIMEOUT_MS / 1000} s, and was ended.`, process.stderr);
    } else {
      say(`velmora-speech ended without a result (exit status ${status ?? signal}).`, process.stderr);
    }
    process.exit(1);
  });
}

const { values } = parseArgs({ options: { tool: { type: 'string' }, locale: { type: 'string' } } });
const tool = values.tool ?? process.env.VELMORA_SPEECH ?? 'velmora-speech';
dictate(tool, values.locale ? ['--locale', values.locale] : []);
