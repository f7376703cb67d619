#!/usr/bin/env python3
"""Dictate at a terminal through velmora-speech, as a host application does.

Starts the tool, shows the transcript as it grows, stops the tool on Enter or
Ctrl-C by writing "stop", then prints the final text, or what went wrong.

    dictate.py [--tool PATH] [--locale ID]
"""

import argparse
import asyncio
import contextlib
import json
import os
import shutil
import signal
import sys
import threading

# The tool delivers its last record within 5 s of a stop; later than this, it is stuck.
STOP_TIMEOUT = 7.0

# What the user can do about each error, said after the tool's own message.
ADVICE = {
    "permission_denied": "Allow it, then dictate again.",
    "on_device_unavailable": "Choose another language, or add a speech model for this one (see velmora-speech(1)).",
    "audio_failed": "Check that a microphone is connected and that the sound system is running.",
    "recognition_failed": "Please dictate again.",
}

TERMINAL = sys.stdout.isatty()


def show_partial(text):
    """On a terminal, one line rewritten with the end of the transcript; otherwise a line per change."""
    if TERMINAL:
        width = shutil.get_terminal_size().columns - 1
        print("\r\x1b[K" + text[-width:], end="", flush=True)
    else:
        print("... " + text, flush=True)


def say(text, stream=sys.stdout):
    if TERMINAL:
        print("\r\x1b[K", end="")
    print(text, file=stream, flush=True)


def show(record):
    """Shows one record; returns it when it ends the run (final or error)."""
    kind = record["type"]
    if kind == "ready":
        say("Listening. Press Enter or Ctrl-C to stop.")
    elif kind == "partial":
        show_partial(record["text"])
    elif kind == "final":
        say("You said: " + record["text"] if record["text"] else "Nothing was heard.")
        return record
    elif kind == "error":
        say(record["message"] + "\n" + ADVICE.get(record["code"], ""), sys.stderr)
        return record
    # "silence" (a pause in the speech) needs nothing here.
    return None


def watch_for_stop(stop):
    """Sets `stop` on Enter, at the end of input, or on Ctrl-C."""
    loop = asyncio.get_running_loop()
    loop.add_signal_handler(signal.SIGINT, stop.set)

    # A plain read in a thread waits on a terminal, a pipe or a file alike.
    def wait_for_enter():
        os.read(sys.stdin.fileno(), 4096)
        loop.call_soon_threadsafe(stop.set)

    threading.Thread(target=wait_for_enter, daemon=True).start()


async def end(process):
    """Waits for the tool to exit, and kills it if it has not within STOP_TIMEOUT; returns its status."""
    try:
        return await asyncio.wait_for(process.wait(), STOP_TIMEOUT)
    except asyncio.TimeoutError:
        with contextlib.suppress(ProcessLookupError):
            process.kill()
        return await process.wait()


async def stop_when_asked(process, stop):
    """Writes "stop" once asked, then sees that the tool ends."""
    await stop.wait()
    with contextlib.suppress(ConnectionError):  # it has ended already
        process.stdin.write(b"stop\n")
        await process.stdin.drain()
    await end(process)


async def read_records(process):
    """Shows the records as they come; returns the one that ends the run, or None."""
    async for line in process.stdout:
        outcome = show(json.loads(line))
        if outcome:
            return outcome
    return None


async def dictate(tool, arguments):
    try:
        process = await asyncio.create_subprocess_exec(
            tool,
            *arguments,
            stdin=asyncio.subprocess.PIPE,
            stdout=asyncio.subprocess.PIPE,
            start_new_session=True,  # Ctrl-C reaches this host only, which stops the tool with "stop"
            limit=1 << 20,  # a long dictation's transcript is one line
        )
    except OSError as error:
        say(f"velmora-speech could not be started ({tool}): {error.strerror}", sys.stderr)
        return 1

    stop = asyncio.Event()
    watch_for_stop(stop)
    stopper = asyncio.create_task(stop_when_asked(process, stop))
    outcome = await read_records(process)
    stopper.cancel()
    # The record that ends the run is the last line: the tool exits now.
    status = await end(process)

    if outcome:
        return 0 if outcome["type"] == "final" else 1
    if status == -signal.SIGKILL:
        say(f"velmora-speech did not stop within {STOP_TIMEOUT:g} s, and was ended.", sys.stderr)
    else:
        say(f"velmora-speech ended without a result (exit status {status}).", sys.stderr)
    return 1


def main():
    parser = argparse.ArgumentParser(description="Dictate through velmora-speech; Enter or Ctrl-C stops.")
    parser.add_argument(
        "--tool",
        default=os.environ.get("VELMORA_SPEECH", "velmora-speech"),
        help="the velmora-speech program (default: $VELMORA_SPEECH, else velmora-speech on PATH)",
    )
    parser.add_argument("--locale", help="the language to dictate in, e.g. en_US (default: the user's)")
    options = parser.parse_args()
    arguments = ["--locale", options.locale] if options.locale else []
    sys.exit(asyncio.run(dictate(options.tool, arguments)))


if __name__ == "__main__":
    main()
