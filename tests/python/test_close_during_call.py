"""Leaving the with block while other threads call the connection, and while
the simulated controller reports events from a thread of its own: every call
completes or raises InvalidContext, callback exceptions reach their callers,
nothing hangs and nothing crashes. Bounded by rounds, not by time."""
import itertools
import struct
import threading
import time

import numpy as np

ROUNDS = 300
EVENT_ROUNDS = 300
JOIN_TIMEOUT = 20.0
PORT = 8080
VR_VALUES = [0.5, 1.5, 2.5, 3.5]
FILE_INFO = struct.pack("<iIIiI", 0, 1, 0, -1, 1)


class CallbackError(Exception):
    """Raised by the Dir handler; carries the number of its raise."""


Closed = object()  # what a call answers when it shows the release without raising


class Caller(threading.Thread):
    """Calls `call` until it shows that the connection is gone; an outcome
    other than a completion, InvalidContext or a CallbackError fails the test."""

    def __init__(self, V, call, stop):
        super().__init__(daemon=True)
        self.V, self.call, self.stop = V, call, stop
        self.completed = 0
        self.closed = False
        self.received = []  # numbers of the CallbackErrors that reached this caller
        self.failure = None

    def run(self):
        try:
            while not self.closed and not self.stop.is_set():
                try:
                    self.closed = self.call() is Closed
                    self.completed += not self.closed
                except CallbackError as error:
                    self.received.append(error.args[0])
                except self.V.VeltoConnectionError as error:
                    assert error.args[1] == self.V.ErrorCode.InvalidContext, error.args
                    self.closed = True
                time.sleep(0)  # lets the GIL go: calls that keep it would starve the releasing thread
        except BaseException as error:  # noqa: B902 - reported by the main thread
            self.failure = error
            self.stop.set()


def join_all(threads, stop):
    for thread in threads:
        thread.join(JOIN_TIMEOUT)
    stop.set()
    hung = [thread.name for thread in threads if thread.is_alive()]
    assert not hung, f"threads still running after {JOIN_TIMEOUT} s: {hung}"
    failures = [thread.failure for thread in threads if thread.failure is not None]
    if failures:
        raise failures[0]


def test_leaving_the_with_block_while_eight_threads_call(V, sim):
    raise_numbers = itertools.count()
    raised = []

    def handler(info, name):
        number = next(raise_numbers)
        if number % 2:
            raised.append(number)
            raise CallbackError(number)

    received = []
    for _ in range(ROUNDS):
        sim.reset()
        sim.script("OpenConnection", block=True, block_timeout=JOIN_TIMEOUT)
        sim.script("IsConnected", result=1)
        sim.script("GetTcpPort", outputs={"value": PORT})
        sim.script("GetMultiVrValues", outputs={"values": VR_VALUES})
        sim.script("Dir", callbacks=[(FILE_INFO, "PROG")], worker=True)
        stop = threading.Event()

        with V.VeltoConnectionTCP() as connection:

            def open_connection():
                assert connection.OpenConnection() is None

            def is_connected():
                if connection.IsConnected():
                    return None
                # The handle is empty: let the blocked calls finish, so the
                # release that waits for them can go on.
                sim.release("OpenConnection")
                return Closed

            def get_tcp_port():
                assert connection.GetTcpPort() == PORT

            def get_vr_values():
                values = np.zeros(len(VR_VALUES))
                assert connection.GetMultiVrValues(0, len(VR_VALUES), values) is None
                assert values.tolist() == VR_VALUES

            def dir_with_raising_handler():
                assert connection.Dir(handler) is None

            calls = [open_connection, open_connection, is_connected, is_connected, get_tcp_port, get_vr_values,
                     dir_with_raising_handler, dir_with_raising_handler]
            threads = [Caller(V, call, stop) for call in calls]
            for thread in threads:
                thread.start()
            assert sim.wait_blocked("OpenConnection", count=2, timeout=JOIN_TIMEOUT)
        join_all(threads, stop)

        assert all(thread.closed for thread in threads)
        assert [thread.completed for thread in threads[:2]] == [1, 1]
        calls = sim.calls()
        assert [call.name for call in calls[-3:]] == ["IsConnected", "CloseConnection", "Release"]
        assert not any(call.after_release for call in calls)
        received += [number for thread in threads for number in thread.received]
    sim.reset()
    assert raised and sorted(received) == sorted(raised)


def test_events_from_a_worker_thread_while_the_connection_is_released(V, sim):
    for _ in range(EVENT_ROUNDS):
        sim.reset()
        delivered = []
        connection = V.VeltoConnectionTCP(lambda *event: delivered.append(event))
        target = sim.factory_calls()[-1].object
        outcomes = []
        firing = threading.Event()
        stop = threading.Event()

        def fire():
            while not stop.is_set():
                outcome = sim.fire_event(V.EventType.Message, len(outcomes), "during release", target, worker=True)
                outcomes.append(outcome)
                firing.set()
                if outcome == "no_callback":
                    return

        thread = threading.Thread(target=fire, daemon=True)
        thread.start()
        assert firing.wait(JOIN_TIMEOUT)
        assert connection.__exit__(None, None, None) is True
        thread.join(JOIN_TIMEOUT)
        stop.set()
        assert not thread.is_alive(), "events still fired after the release"

        # Every event until the released connection refused one was delivered, in order.
        assert outcomes[-1] == "no_callback"
        assert set(outcomes[:-1]) <= {"delivered"}
        assert [code for _, code, _ in delivered] == list(range(len(outcomes) - 1))
    sim.reset()
