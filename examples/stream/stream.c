/* stream: a small host of the Towerloom runtime library. It walks a straight path through a
 * scene, from the scene's start eastwards, and streams the pieces around the walker, printing
 * each piece it loads and drops:
 *
 *     stream SCENE [STEPS] [--settle]
 *
 * Each step is one frame of 1/60 s at ten times walking speed (about 9 cells a second). With
 * --settle the host waits after each step until the streamer has built everything it wants, so
 * the output is the same on every run (a test's fixture); a game never waits like that.
 *
 * Build it from the installed package:  cc stream.c $(pkg-config --cflags --libs towerloom)
 */
#define _POSIX_C_SOURCE 199309L /* nanosleep */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <towerloom/towerloom.h>

static void sleep_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static int drain(towerloom_streamer* streamer) {
    towerloom_stream_event event;
    int count = 0;
    while (towerloom_streamer_poll(streamer, &event) == TOWERLOOM_OK) {
        ++count;
        if (event.kind == TOWERLOOM_EVENT_LOAD)
            printf("load storey %d cells %d,%d..%d,%d triangles %zu hash %016llx\n", event.storey, event.x0, event.y0,
                   event.x1, event.y1, towerloom_piece_triangle_count(event.piece),
                   (unsigned long long)towerloom_piece_hash(event.piece));
        else if (event.kind == TOWERLOOM_EVENT_DROP)
            printf("drop storey %d cells %d,%d..%d,%d\n", event.storey, event.x0, event.y0, event.x1, event.y1);
        else
            printf("fail storey %d cells %d,%d..%d,%d: %s\n", event.storey, event.x0, event.y0, event.x1, event.y1,
                   event.message);
    }
    return count;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: stream SCENE [STEPS] [--settle]\n");
        return 2;
    }
    const int steps = argc > 2 && argv[2][0] != '-' ? atoi(argv[2]) : 600;
    const int settle = strcmp(argv[argc - 1], "--settle") == 0;
    if (towerloom_version_number() / 10000 != TOWERLOOM_VERSION_MAJOR) {
        fprintf(stderr, "stream: built for libtowerloom %d, found %s\n", TOWERLOOM_VERSION_MAJOR,
                towerloom_version_string());
        return 1;
    }

    towerloom_scene* scene = NULL;
    if (towerloom_scene_open_file(argv[1], &scene) != TOWERLOOM_OK) {
        fprintf(stderr, "stream: %s\n", towerloom_errmsg());
        return 1;
    }
    int x = 0, y = 0, storey = 0;
    towerloom_scene_start(scene, &x, &y, &storey);

    towerloom_streamer_options options;
    memset(&options, 0, sizeof options);
    options.piece_size = 16;
    options.workers = 2;
    options.flags = TOWERLOOM_PIECE_COLLISION;
    towerloom_streamer* streamer = NULL;
    if (towerloom_streamer_create(scene, &options, &streamer) != TOWERLOOM_OK) {
        fprintf(stderr, "stream: %s\n", towerloom_errmsg());
        towerloom_scene_close(scene);
        return 1;
    }
    /* The streamer keeps what it needs of the scene. */
    towerloom_scene_close(scene);

    const double speed = 10.0 / 1100.0 * (1000.0 / 60.0); /* cells per frame: ten times walking speed */
    const double radius = 40.0;
    int late = 0;
    for (int step = 0; step <= steps; ++step) {
        const double viewer_x = x + step * speed;
        if (towerloom_streamer_set_viewer(streamer, viewer_x, y, storey, radius) != TOWERLOOM_OK) {
            fprintf(stderr, "stream: %s\n", towerloom_errmsg());
            break;
        }
        drain(streamer);
        towerloom_stream_stats stats;
        towerloom_streamer_stats(streamer, &stats);
        if (settle) {
            while (stats.queued > 0 || stats.building > 0) {
                sleep_ms(1);
                drain(streamer);
                towerloom_streamer_stats(streamer, &stats);
            }
            drain(streamer);
        } else {
            if (step > 60 && stats.viewer_piece_missing) ++late;
            sleep_ms(16);
        }
    }
    towerloom_stream_stats stats;
    towerloom_streamer_stats(streamer, &stats);
    printf("walked %d steps to x %.1f: built %lld, dropped %lld, held %d, late %d\n", steps, x + steps * speed,
           (long long)stats.built, (long long)stats.dropped, stats.held, late);
    towerloom_streamer_free(streamer);
    return 0;
}
