/*
 * Sets up a few cells on the fixture's board, fires or updates a projectile there, then compares
 * the cells and the recorded sounds, labels, score or health with exact values. A shoot call acts
 * at once on the cell in front of the shooter, while the update functions, called through run,
 * advance a projectile already on the board. The recorders and the board keep their contents
 * between calls within a test, so steps often build on earlier ones, and loops over cases clear
 * what they compare. Directions count north 0, south 1, east 2, west 3, and a bullet's parameter
 * is owner * 4 + direction.
 */
#include "game/projectiles.h"

#include <gtest/gtest.h>

#include "tests/game/board_fixture.h"

namespace kw {
namespace {

using Projectile = BoardFixture;

// A cell is id, colour, parameter. This one serves as the obstacle that stops whatever is fired at
// it.
constexpr Cell WALL{NORMAL, 7, 0};
constexpr Cell FLOOR_CELL{FLOOR, 8, 0};

// A bullet from (5, 5) going east reaches (6, 5): what each owner's bullet
// does to each thing, the sounds it makes and the score it earns.
TEST_F(Projectile, BulletHits) {
    struct Case {
        const char* what;
        Cell target;
        BulletOwner owner;
        // What (6, 5) holds after the shot: the bullet if it flew on, otherwise what is left of
        // the target.
        Cell after;
        // The complete list in order, so an empty one asserts silence.
        std::vector<int> sounds;
        uint32_t score;
    };
    // Destroying a target also uses up the bullet: the cell ends empty, not holding the bullet.
    const Cell gone = EMPTY_CELL;
    // Hit points sit in the high bits of the parameter, and a hit takes one unit off. A runner's
    // unit is 0x40, so 0xC1 becomes 0x81; a dragon's is 0x20, so 0x41 becomes 0x21; a bear has the
    // single bit 0x80. Sound 45 goes with a hit that is survived, 29 with a removal and 36 with an
    // explosion. The explosion's high nibble comes from the target: 5 from bits 3 to 5 of the
    // eye's 0x28 gives 0x50, and 3 from the mine's 0x3F gives 0x30.
    const Case cases[] = {
        {"floor takes a player bullet", FLOOR_CELL, OWNER_PLAYER, {BULLET, 15, 2}, {}, 0},
        {"floor takes an enemy bullet", FLOOR_CELL, OWNER_ENEMY, {BULLET, 15, 0x0A}, {}, 0},
        {"a gem is shot by the player", {GEM, 10, 0}, OWNER_PLAYER, gone, {29}, 0},
        {"a gem is shot by an enemy", {GEM, 10, 0}, OWNER_ENEMY, gone, {29}, 0},
        {"a breakaway by an enemy", {BREAKAWAY, 7, 0}, OWNER_ENEMY, gone, {29}, 0},
        {"a snake by the player", {SNAKE, 2, 0}, OWNER_PLAYER, gone, {29}, 3},
        {"a snake is safe from enemies", {SNAKE, 2, 0}, OWNER_ENEMY, {SNAKE, 2, 0}, {}, 0},
        {"a snake by a neutral bullet", {SNAKE, 2, 0}, OWNER_NEUTRAL, gone, {29}, 0},
        {"a bear's extra hit point", {BEAR, 6, 0x8C}, OWNER_PLAYER, {BEAR, 6, 0x0C}, {45}, 3},
        {"a bear without one", {BEAR, 6, 0x0C}, OWNER_PLAYER, gone, {29}, 3},
        {"a bear and an enemy bullet", {BEAR, 6, 0x8C}, OWNER_ENEMY, {BEAR, 6, 0x8C}, {}, 0},
        {"a fish's extra point", {FISH, 14, 0x80}, OWNER_NEUTRAL, {FISH, 14, 0}, {45}, 0},
        {"a spider without one", {SPIDER, 7, 0x02}, OWNER_PLAYER, gone, {29}, 3},
        {"a runner's hit points", {RUNNER, 4, 0xC1}, OWNER_PLAYER, {RUNNER, 4, 0x81}, {45}, 3},
        {"a runner's last", {RUNNER, 4, 0x01}, OWNER_PLAYER, gone, {29}, 3},
        {"a dragon's hit points", {DRAGON, 4, 0x41}, OWNER_PLAYER, {DRAGON, 4, 0x21}, {45}, 3},
        {"a dragon's last", {DRAGON, 4, 0x01}, OWNER_PLAYER, gone, {29}, 3},
        {"an invincible slimeblob",
         {SLIMEBLOB, 10, 0x80},
         OWNER_PLAYER,
         {SLIMEBLOB, 10, 0x80},
         {},
         0},
        {"a slimeblob, no points", {SLIMEBLOB, 10, 0x01}, OWNER_PLAYER, gone, {29}, 0},
        {"an invincible ghost", {GHOST, 7, 0x08}, OWNER_NEUTRAL, {GHOST, 7, 0x08}, {}, 0},
        {"a ghost, no points", {GHOST, 7, 0x02}, OWNER_PLAYER, gone, {29}, 0},
        {"an eye explodes", {EYE, 15, 0x28}, OWNER_PLAYER, {EXPLOSION, 15, 0x50}, {36}, 3},
        {"an eye and an enemy", {EYE, 15, 0x28}, OWNER_ENEMY, {EYE, 15, 0x28}, {}, 0},
        {"a mine explodes", {MINE, 12, 0x3F}, OWNER_ENEMY, {EXPLOSION, 12, 0x30}, {36}, 0},
        {"a bullet gun is worth nothing",
         {BULLET_GUN, 15, 0},
         OWNER_PLAYER,
         {BULLET_GUN, 15, 0},
         {},
         0},
        {"a thief is shot", {THIEF, 12, 0}, OWNER_PLAYER, gone, {29}, 3},
        {"a wall stops it", WALL, OWNER_PLAYER, WALL, {}, 0},
        {"a bullet meets a bullet", {BULLET, 15, 3}, OWNER_ENEMY, gone, {29}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so board, sounds and score start afresh; a leftover bullet
        // or an earlier 3 points would spoil the next comparison.
        clear_layers(board());
        sounds.clear();
        world().game.score = 0;
        set(6, 5, c.target);
        shoot_bullet(ctx(), 5, 5, DIR_EAST, c.owner);
        EXPECT_EQ(level(6, 5), c.after);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(world().game.score, c.score);
        EXPECT_EQ(level(5, 5), EMPTY_CELL) << "the shooter's cell is not touched";
    }
}

TEST_F(Projectile, BulletColoursComeFromTheWorldByOwner) {
    world().things.bullet_colors = {1, 2, 3};
    // The owners are 0, 1 and 2, so they serve as row offsets that keep the shots apart and as
    // indexes into the colours. For the enemy, o = 2: colour 3 and parameter 2 * 4 + 3 = 11 at (4,
    // 7).
    for (BulletOwner o : {OWNER_PLAYER, OWNER_NEUTRAL, OWNER_ENEMY}) {
        shoot_bullet(ctx(), 5, 5 + o, DIR_WEST, o);
        EXPECT_EQ(level(4, 5 + o), (Cell{BULLET, static_cast<uint8_t>(1 + o),
                                         static_cast<uint8_t>(o * 4 + DIR_WEST)}));
    }
}

TEST_F(Projectile, EnemiesHurtingEnemiesFireNeutralBullets) {
    world().header.enemy_hurt_enemy = 1;
    set(6, 5, {SNAKE, 2, 0});
    // An enemy's bullet normally leaves a snake alone, so its removal shows that the bullet acted
    // as a neutral one.
    shoot_bullet(ctx(), 5, 5, DIR_EAST, OWNER_ENEMY);
    EXPECT_EQ(level(6, 5), EMPTY_CELL);
    // The first shot emptied the cell, so this one lands there and its stored owner can be read: 1
    // * 4 + 2 = 6, neutral and east.
    shoot_bullet(ctx(), 5, 5, DIR_EAST, OWNER_ENEMY);
    EXPECT_EQ(level(6, 5), (Cell{BULLET, 15, bullet_param(DIR_EAST, OWNER_NEUTRAL)}));
}

TEST_F(Projectile, RobotsHearWhoShotThem) {
    const int slot = add_robot(6, 5);
    // Indexed by owner, so the order must stay player, neutral, enemy.
    const BuiltinEvent want[] = {EVENT_PLAYERSHOT, EVENT_NEUTRALSHOT, EVENT_ENEMYSHOT};
    for (BulletOwner o : {OWNER_PLAYER, OWNER_NEUTRAL, OWNER_ENEMY}) {
        labels.clear();
        shoot_bullet(ctx(), 5, 5, DIR_EAST, o);
        EXPECT_EQ(labels, (std::vector<Label>{{slot, want[o]}}));
    }
    // Shot travelling east: it came from the west, language direction 4.
    EXPECT_EQ(board().robots[slot].last_shot_dir, 4);
    labels.clear();
    // The language numbers directions one higher than the DIR constants, and the field holds the
    // side the shot came from: a bullet going north came from the south, 1 + 1 = 2.
    shoot_bullet(ctx(), 6, 6, DIR_NORTH, OWNER_PLAYER);
    EXPECT_EQ(board().robots[slot].last_shot_dir, 2) << "from the south";

    // A robot cell that names no used robot is just in the way.
    set(6, 5, {PUSHABLE_ROBOT, 15, 0});
    // The shot from the south left a label behind; without this the check below would fail
    // whatever the next shot did.
    labels.clear();
    shoot_bullet(ctx(), 5, 5, DIR_EAST, OWNER_PLAYER);
    EXPECT_TRUE(labels.empty());
}

TEST_F(Projectile, BulletsHurtThePlayerButNotHisOwn) {
    put_player_at(6, 5);
    // The player's own bullet comes first because health and the recorders are not reset: the
    // exact lists below then also show that it made no sound and sent no label.
    shoot_bullet(ctx(), 5, 5, DIR_EAST, OWNER_PLAYER);
    EXPECT_EQ(health(), 100);
    EXPECT_TRUE(labels.empty());

    shoot_bullet(ctx(), 5, 5, DIR_EAST, OWNER_ENEMY);
    EXPECT_EQ(health(), 90);
    EXPECT_STREQ(message(), "Ouch!");
    EXPECT_EQ(sounds, std::vector<int>{21});
    // The order matters: the label for being hurt goes out before the one for being hit.
    EXPECT_EQ(labels, (std::vector<Label>{{0, EVENT_PLAYERHURT}, {0, EVENT_PLAYERHIT}}));
}

TEST_F(Projectile, RicochetsSendBulletsOnAsNeutral) {
    struct Case {
        const char* what;
        uint8_t id, param;
        // The direction of travel on entering the panel; out_dir is the one on leaving it.
        int dir;
        int out_dir;
    };
    const Case cases[] = {
        {"/ turns north to east", RICOCHET_PANEL, 1, DIR_NORTH, DIR_EAST},
        {"/ turns west to south", RICOCHET_PANEL, 1, DIR_WEST, DIR_SOUTH},
        {"\\ turns north to west", RICOCHET_PANEL, 0, DIR_NORTH, DIR_WEST},
        {"\\ turns east to south", RICOCHET_PANEL, 0, DIR_EAST, DIR_SOUTH},
        {"a ricochet sends it back", RICOCHET, 0, DIR_EAST, DIR_WEST},
    };
    // Steps indexed by direction, with y growing southward.
    constexpr int DX[] = {0, 0, 1, -1};
    constexpr int DY[] = {-1, 1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_layers(board());
        sounds.clear();
        const int px = 10, py = 10;
        set(px, py, {c.id, 9, c.param});
        // Fired from the cell before the panel; a ricochet sends it back
        // into that cell, which is empty when the bullet itself left it.
        shoot_bullet(ctx(), px - DX[c.dir], py - DY[c.dir], c.dir, OWNER_PLAYER);
        // One call takes the bullet through the panel and into the cell beyond. For north to east
        // it is fired from (10, 11), turns at (10, 10) and rests at (11, 10) with parameter 1 * 4
        // + 2 = 6.
        EXPECT_EQ(level(px + DX[c.out_dir], py + DY[c.out_dir]),
                  (Cell{BULLET, 15, bullet_param(c.out_dir, OWNER_NEUTRAL)}));
        EXPECT_EQ(sounds, std::vector<int>{31});
    }
}

TEST_F(Projectile, RicochetHurtsThePlayer) {
    // A bullet going north into a "/" panel turns east into the player.
    set(10, 10, {RICOCHET_PANEL, 9, 1});
    put_player_at(11, 10);
    shoot_bullet(ctx(), 10, 11, DIR_NORTH, OWNER_PLAYER);
    // A player's bullet would spare him, but the bounce made it neutral.
    EXPECT_EQ(health(), 90);
}

TEST_F(Projectile, FourPanelsInASquareDoNotLoopForEver) {
    set(5, 5, {RICOCHET_PANEL, 9, 1});
    set(6, 5, {RICOCHET_PANEL, 9, 0});
    set(6, 6, {RICOCHET_PANEL, 9, 1});
    set(5, 6, {RICOCHET_PANEL, 9, 0});
    // The bullet enters (5, 5) going north and is turned east, south, west and north again, back
    // to where it began. One lap makes four sounds, so more than four means it went round again,
    // and the upper bound shows that the bouncing is cut off.
    shoot_bullet(ctx(), 5, 6, DIR_NORTH, OWNER_PLAYER);
    EXPECT_GT(sounds.size(), 4u);
    EXPECT_LT(sounds.size(), 1000u);
}

TEST_F(Projectile, BulletFliesOneCellPerUpdate) {
    set(5, 5, {BULLET, 15, bullet_param(DIR_SOUTH, OWNER_ENEMY)});
    set_under(5, 5, {CARPET, 4, 0});
    run(update_bullet, 5, 5);
    // The carpet comes back from the under layer once the bullet has left.
    EXPECT_EQ(level(5, 5), (Cell{CARPET, 4, 0}));
    EXPECT_EQ(level(5, 6), (Cell{BULLET, 15, bullet_param(DIR_SOUTH, OWNER_ENEMY)}));
    // Row 6 is visited after row 5, so without the mark a board update would move this bullet a
    // second time.
    EXPECT_TRUE(mark(5, 6) & MARK_CHANGED);

    // Into a wall it simply ends; off the board too.
    set(5, 7, WALL);
    // Carries on with the bullet that the first run moved to (5, 6).
    run(update_bullet, 5, 6);
    EXPECT_EQ(level(5, 6), EMPTY_CELL);
    set(5, HEIGHT - 1, {BULLET, 15, bullet_param(DIR_SOUTH, OWNER_PLAYER)});
    run(update_bullet, 5, HEIGHT - 1);
    EXPECT_EQ(level(5, HEIGHT - 1), EMPTY_CELL);
}

// The projectiles' part of a board update: cells in row order, those marked
// as changed skipped, each projectile's behaviour with its parameter.
void update_projectiles(Board& b, Context& ctx, Engine& engine) {
    // Alternates the toggle, so that behaviours which wait for a slow update act on every second
    // one.
    engine.cycle.slow_toggle ^= 1;
    // Marks left from the last update would make the sweep skip projectiles that moved then.
    b.update_marks.fill(0);
    for (int y = 0; y < b.header.board_height; ++y) {
        for (int x = 0; x < b.header.board_width; ++x) {
            const int i = cell_index(b, x, y);
            // A bullet moved from column 3 to 4 is met again by this same loop at column 4; the
            // mark keeps it from crossing the whole row in one update.
            if (b.update_marks[i] & MARK_CHANGED) continue;
            const uint8_t p = b.level_param[i];
            switch (b.level_id[i]) {
                case BULLET: update_bullet(ctx, x, y, p); break;
                case MISSILE: update_missile(ctx, x, y, p); break;
                case SEEKER: update_seeker(ctx, x, y, p); break;
                case SHOOTING_FIRE: update_shooting_fire(ctx, x, y, p); break;
                case LAZER: update_lazer(ctx, x, y, p); break;
                default: break;
            }
        }
    }
}

TEST_F(Projectile, BulletsCrossACorridorOneCellPerUpdate) {
    // Two bullets fired from either end of a corridor at a robot between.
    const int slot = add_robot(10, 5);
    shoot_bullet(ctx(), 2, 5, DIR_EAST, OWNER_PLAYER);
    shoot_bullet(ctx(), 20, 5, DIR_WEST, OWNER_ENEMY);
    int updates = 0;
    // The limit of 50 makes a bullet that never arrives fail the test instead of hanging it.
    while (labels.size() < 2 && updates < 50) {
        update_projectiles(board(), ctx(), engine);
        ++updates;
        if (updates == 3) {
            // Placed at columns 3 and 19, the bullets are at 3 + 3 = 6 and 19 - 3 = 16 now. The
            // eastward one is the real test of the marks, since it flies the way the sweep runs.
            EXPECT_EQ(level(6, 5).id, BULLET) << "east: one cell an update, never more";
            EXPECT_EQ(level(16, 5).id, BULLET);
        }
    }
    EXPECT_EQ(updates, 9);
    // The player's bullet, placed at column 3, hits on the 7th update; the
    // enemy's, placed at column 19, on the 9th.
    EXPECT_EQ(labels, (std::vector<Label>{{slot, EVENT_PLAYERSHOT}, {slot, EVENT_ENEMYSHOT}}));
    EXPECT_EQ(board().robots[slot].last_shot_dir, 3) << "the last came from the east";
    for (int x = 0; x < WIDTH; ++x) EXPECT_NE(level(x, 5).id, BULLET) << x;
}

TEST_F(Projectile, BulletWithOwnerBitsBeyondTheEnemyFliesAsAnEnemy) {
    set(5, 5, {BULLET, 15, 0xFF});  // owner 3, west
    set(4, 5, {SNAKE, 2, 0});
    // Taken as a player's or neutral bullet, it would have removed the snake.
    run(update_bullet, 5, 5);
    EXPECT_EQ(level(4, 5).id, SNAKE);
    set(3, 5, {BULLET, 15, 0x0F});
    run(update_bullet, 3, 5);
    // The owner is brought down to the enemy's when the bullet moves: 0x0F, which is 3 * 4 + 3, is
    // written back as 2 * 4 + 3 = 11.
    EXPECT_EQ(level(2, 5), (Cell{BULLET, 15, bullet_param(DIR_WEST, OWNER_ENEMY)}));
}

TEST_F(Projectile, SpitFireSeekerMissileAtWhatIsInFront) {
    world().things.missile_color = 0x0D;
    const int slot = add_robot(6, 7);
    put_player_at(6, 9);
    spit_fire(ctx(), 5, 5, DIR_EAST);
    shoot_seeker(ctx(), 5, 6, DIR_EAST);
    shoot_missile(ctx(), 5, 8, DIR_EAST);
    // The direction sits above bit 0, which is left for the animation frame. The seeker's
    // parameter is its remaining life, starting at 127, and the missile's is the bare direction.
    EXPECT_EQ(level(6, 5), (Cell{SHOOTING_FIRE, 0, DIR_EAST * 2}));
    EXPECT_EQ(level(6, 6), (Cell{SEEKER, 0, 127}));
    EXPECT_EQ(level(6, 8), (Cell{MISSILE, 0x0D, DIR_EAST}));

    spit_fire(ctx(), 5, 7, DIR_EAST);
    EXPECT_EQ(labels, (std::vector<Label>{{slot, EVENT_SPITFIRE}}));
    shoot_seeker(ctx(), 5, 7, DIR_EAST);
    shoot_missile(ctx(), 5, 7, DIR_EAST);
    // The one label is still the fire's, since labels were not cleared in between.
    EXPECT_EQ(labels.size(), 1u) << "seekers and missiles do nothing to robots";

    // The player right in front is hurt at once, by each one's damage.
    world().things.id_damage[SHOOTING_FIRE] = 1;
    world().things.id_damage[SEEKER] = 2;
    world().things.id_damage[MISSILE] = 4;
    spit_fire(ctx(), 5, 9, DIR_EAST);
    shoot_seeker(ctx(), 5, 9, DIR_EAST);
    shoot_missile(ctx(), 5, 9, DIR_EAST);
    // 100 - 1 - 2 - 4. Three different damages make the total show that each projectile used its
    // own entry.
    EXPECT_EQ(health(), 93);
    EXPECT_EQ(sounds, (std::vector<int>{21, 21, 21}));
}

TEST_F(Projectile, ShootingFireFliesAndBurnsOut) {
    set(5, 5, {SHOOTING_FIRE, 0, DIR_EAST * 2});
    run(update_shooting_fire, 5, 5);
    EXPECT_EQ(level(6, 5), (Cell{SHOOTING_FIRE, 0, DIR_EAST * 2 + 1})) << "its frame flips";

    set(7, 5, WALL);
    run(update_shooting_fire, 6, 5);
    // Blocked, it turns into standing fire in its own cell, not in the wall's.
    EXPECT_EQ(level(6, 5), (Cell{FIRE, 0, 0}));

    // Over an entrance it goes out instead of setting it alight.
    set(10, 5, {SHOOTING_FIRE, 0, DIR_NORTH * 2});
    set_under(10, 5, {STAIRS, 7, 3});
    set(10, 4, WALL);
    run(update_shooting_fire, 10, 5);
    EXPECT_EQ(level(10, 5), (Cell{STAIRS, 7, 3}));
}

TEST_F(Projectile, ShootingFireHitsRobotsAndThePlayer) {
    const int slot = add_robot(6, 5);
    set(5, 5, {SHOOTING_FIRE, 0, DIR_EAST * 2});
    run(update_shooting_fire, 5, 5);
    EXPECT_EQ(labels, (std::vector<Label>{{slot, EVENT_SPITFIRE}}));
    // Hitting a robot leaves fire behind as a wall does; hitting the player, below, leaves the
    // cell empty.
    EXPECT_EQ(level(5, 5).id, FIRE);

    labels.clear();
    put_player_at(6, 8);
    set(5, 8, {SHOOTING_FIRE, 0, DIR_EAST * 2});
    run(update_shooting_fire, 5, 8);
    EXPECT_EQ(health(), 90);
    EXPECT_EQ(level(5, 8), EMPTY_CELL);
    EXPECT_EQ(level(6, 8).id, PLAYER);
}

TEST_F(Projectile, SeekerHuntsThePlayerAndDies) {
    put_player_at(10, 5);
    set(5, 5, {SEEKER, 0, 2});
    // The last argument makes this an update that is not slow: the seeker neither moves nor spends
    // life.
    run(update_seeker, 5, 5, false);
    EXPECT_EQ(level(5, 5), (Cell{SEEKER, 0, 2})) << "seekers are slow";
    run(update_seeker, 5, 5);
    EXPECT_EQ(level(6, 5), (Cell{SEEKER, 0, 1})) << "along the row toward him";
    // This step spends the last of its life, leaving it at (7, 5) with 0; the next update removes
    // it instead of moving it.
    run(update_seeker, 6, 5);
    run(update_seeker, 7, 5);
    EXPECT_EQ(level(7, 5), EMPTY_CELL) << "no life left";
    EXPECT_EQ(level(8, 5).id, SPACE);

    set(9, 5, {SEEKER, 0, 5});
    run(update_seeker, 9, 5);
    EXPECT_EQ(health(), 90);
    // Hitting the player uses the seeker up, though it had life left.
    EXPECT_EQ(level(9, 5), EMPTY_CELL);
}

TEST_F(Projectile, SeekerOffTheLineDrawsOneRandomBit) {
    put_player_at(10, 10);
    set(5, 5, {SEEKER, 0, 9});
    const uint16_t before = random.state();
    // A second generator started from the same state foretells the draw, so the state must be read
    // before the update runs.
    Random expect(before);
    const bool horizontal = (expect.random() & 1) == 0;
    run(update_seeker, 5, 5);
    // Equal states mean one number was drawn, no more and no fewer; an extra draw would shift the
    // random events that follow.
    EXPECT_EQ(random.state(), expect.state());
    // Either step brings it nearer to (10, 10), so the bit only chooses the axis: 0 gives (6, 5),
    // 1 gives (5, 6).
    EXPECT_EQ(level(horizontal ? 6 : 5, horizontal ? 5 : 6).id, SEEKER);
}

TEST_F(Projectile, MissileTurnsAndExplodes) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> walls;
        // The cell to look at after one update, in which the missile both turns and moves.
        int at_x, at_y;
        Cell want;
    };
    // A missile at (10, 10) heading north.
    const Case cases[] = {
        {"free ahead", {}, 10, 9, {MISSILE, 8, DIR_NORTH}},
        {"blocked ahead: clockwise", {{10, 9}}, 11, 10, {MISSILE, 8, DIR_EAST}},
        {"blocked clockwise too: counter-clockwise",
         {{10, 9}, {11, 10}},
         9,
         10,
         {MISSILE, 8, DIR_WEST}},
        {"blocked all round: explodes in place",
         {{10, 9}, {11, 10}, {9, 10}},
         10,
         10,
         {EXPLOSION, 8, 0x30}},
    };
    // The cell behind, (10, 11), is free in every case, yet the last one explodes: a missile does
    // not turn back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_layers(board());
        sounds.clear();
        set(10, 10, {MISSILE, 8, DIR_NORTH});
        for (auto [x, y] : c.walls) set(x, y, WALL);
        run(update_missile, 10, 10);
        EXPECT_EQ(level(c.at_x, c.at_y), c.want);
        EXPECT_EQ(sounds, c.want.id == EXPLOSION ? std::vector<int>{36} : std::vector<int>{});
    }
}

TEST_F(Projectile, MissileIntoThePlayerExplodes) {
    put_player_at(10, 9);
    set(10, 10, {MISSILE, 8, DIR_NORTH});
    run(update_missile, 10, 10);
    // The cells to both sides are free, but the player is a target and not an obstacle to turn
    // away from.
    EXPECT_EQ(level(10, 10), (Cell{EXPLOSION, 8, 0x30}));
    EXPECT_EQ(sounds, std::vector<int>{36});
    EXPECT_EQ(health(), 100) << "the explosion hurts him when it spreads";
}

TEST_F(Projectile, MissileWithAStrayDirectionHeadsWest) {
    set(10, 10, {MISSILE, 8, 0xFF});
    run(update_missile, 10, 10);
    // The stray parameter travels on unchanged, unlike a bullet's, whose owner bits are corrected
    // when it moves.
    EXPECT_EQ(level(9, 10), (Cell{MISSILE, 8, 0xFF}));
}

TEST_F(Projectile, LazerBeamLivesItsLength) {
    set(15, 5, WALL);
    fire_lazer(ctx(), 10, 5, DIR_EAST, 5, 0x0C);
    // The life is held from bit 3 up, the frame in bits 1 and 2, and bit 0 is set for a vertical
    // beam. Length 5 going east gives 5 * 8 = 40.
    for (int x = 11; x <= 14; ++x) EXPECT_EQ(level(x, 5), (Cell{LAZER, 0x0C, 5 * 8})) << x;
    EXPECT_EQ(level(15, 5), WALL);
    for (int update = 1; update <= 5; ++update) {
        // Each cell of the beam counts down by itself. The toggle alternates while the life still
        // drops every time, so 5 is used up on the fifth update.
        for (int x = 11; x <= 14; ++x) run(update_lazer, x, 5, update % 2 == 0);
        const bool gone = update == 5;
        EXPECT_EQ(level(12, 5).id, gone ? SPACE : LAZER) << update;
    }
    fire_lazer(ctx(), 10, 5, DIR_SOUTH, 99, 0x0C);
    // Five bits of life hold at most 31, so 99 becomes 31 and the parameter 249.
    EXPECT_EQ(level(10, 6), (Cell{LAZER, 0x0C, 31 * 8 + 1})) << "vertical, life clamped";
    fire_lazer(ctx(), 10, 5, DIR_NORTH, -4, 0x0C);
    // A negative length is raised to 1, so the beam still appears.
    EXPECT_EQ(level(10, 4), (Cell{LAZER, 0x0C, 1 * 8 + 1}));
}

TEST_F(Projectile, LazerFrameStepsOnSlowUpdates) {
    set(5, 5, {LAZER, 4, 10 * 8 + 1 + (3 << 1)});
    run(update_lazer, 5, 5, false);
    // 87 becomes 79: one life less, with frame and orientation kept.
    EXPECT_EQ(level(5, 5).param, 9 * 8 + 1 + (3 << 1));
    run(update_lazer, 5, 5, true);
    // The frame wraps from 3 to 0 without carrying into the life bits: 8 * 8 + 1 = 65.
    EXPECT_EQ(level(5, 5).param, 8 * 8 + 1);
    set(6, 5, {LAZER, 4, 0});
    // Life 0 must not be counted down, as it would wrap round to a long life.
    run(update_lazer, 6, 5, true);
    EXPECT_EQ(level(6, 5), EMPTY_CELL) << "a lazer with no life at all is removed";
}

TEST_F(Projectile, LazerKnocksThePlayerBack) {
    put_player_at(12, 5);
    // The low bits hold the direction plus one, so that 0 can mean standing still.
    board().header.player_dirs = DIR_WEST + 1;  // he last walked west
    fire_lazer(ctx(), 10, 5, DIR_EAST, 3, 4);
    EXPECT_EQ(level(11, 5).id, LAZER);
    EXPECT_EQ(health(), 90);
    // The beam's direction and the reverse of his walk are both east here, so this case does not
    // tell them apart.
    EXPECT_EQ(world().game.player_x, 13) << "pushed back east";
    EXPECT_EQ(level(13, 5).id, PLAYER);

    // Standing still he stays where he is; so does one the board restarts.
    board().header.player_dirs = 0x20;
    fire_lazer(ctx(), 10, 6, DIR_NORTH, 3, 4);
    fire_lazer(ctx(), 11, 5, DIR_EAST, 3, 4);
    EXPECT_EQ(world().game.player_x, 13);
    board().header.restart_if_hurt = 1;
    board().header.player_dirs = DIR_EAST + 1;
    // The restart column is the one he already stands in, so a push added after the restart would
    // show as column 12 or 14.
    world().game.restart_x = 13;
    fire_lazer(ctx(), 12, 5, DIR_EAST, 3, 4);
    EXPECT_EQ(world().game.player_x, 13);
}

TEST_F(Projectile, LazerTellsARobot) {
    const int slot = add_robot(13, 5);
    fire_lazer(ctx(), 10, 5, DIR_EAST, 3, 4);
    // The beam fills columns 11 and 12 and stops at the robot, which is told once.
    EXPECT_EQ(labels, (std::vector<Label>{{slot, EVENT_LAZER}}));
    EXPECT_EQ(level(12, 5).id, LAZER);
}

}  // namespace
}  // namespace kw
