#!/usr/bin/env python3
"""Writes the configuration table sources assets/src/tables/<Table>.json.

The tables are plain JSON: an array of records keyed by field name (SysGlobal: one object).
The build encrypts them (tools/encrypt_tables.cpp); it never runs this script. Run it by hand
after changing the numbers below and commit its output:

    python3 tools/gen_tables.py
"""
import json
import math
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "src" / "tables"

# Resource ids. Currencies are counted first ("100金币"); ids 9, 10, 20 to 25 and above 1000
# are items shown as "名称x数量".
GOLD, DIAMOND, VIP_EXP = 1, 2, 3
AD_FREE, SWEEP = 9, 10
FRAGMENT_BASE = 20          # fragment of turret kind k: 20 + k
GEM_RES_BASE = 1000         # gem of type t, level l: resource 1000 + 100 t + l

TURRET_KINDS = [
    # sysId, name, colour, limit, first price, stage needed, speed, range, bSpeed, bSize, bBoom, bThrough, base damage
    (1, "速射炮", "E8E8E8", 5, 100, 0, 2.0, 320, 32, 20, 0, 0, 12),
    (2, "寒冰炮", "4FC3F7", 5, 200, 5, 1.2, 360, 28, 24, 0, 0, 22),
    (3, "穿甲炮", "B388FF", 4, 400, 15, 0.8, 450, 36, 28, 0, 420, 40),
    (4, "爆裂炮", "FF8A3D", 4, 600, 30, 0.6, 380, 24, 32, 220, 0, 55),
    (5, "狙击炮", "FFD54F", 3, 1000, 50, 0.5, 650, 48, 18, 0, 0, 90),
]
MAX_LEVEL = 60
STAR_FACTORS = [1.0, 1.3, 1.7, 2.2, 2.8, 3.5, 4.5]   # damage factor for 1 to 7 stars
STAR_FRAGMENTS = {2: 10, 3: 20, 4: 40, 5: 80, 6: 150, 7: 300}

GEM_TYPES = [
    # type, name, colour
    (1, "减速宝石", "02E702"),
    (2, "冰冻宝石", "2C7AD6"),
    (3, "增伤宝石", "FE7E4F"),
    (4, "攻速宝石", "FEFE00"),
    (5, "范围宝石", "2FFAE5"),
    (6, "剧毒宝石", "FD3FEA"),
    (7, "暴击宝石", "F22425"),
]
GEM_LEVELS = 10

ENEMY_SIZES = (60, 80, 100, 140)    # UI components "组件-敌人-60" ... "组件-敌人-140"

IDLE_STAGE, DIAMOND_STAGE = 10000, 10001
CARD_STAGES = [11011, 11012, 11013, 11014, 11015]
GEM_LINES = {1: (1, 2), 2: (3, 4), 3: (5, 6), 4: (7,)}   # gem battle line -> gem types won there
CHAPTERS = ["荒野小径", "迷雾森林", "赤砂峡谷", "寒霜冰原", "熔岩地带",
            "幽暗沼泽", "雷鸣高地", "失落遗迹", "天空之城", "末日要塞"]
# Day numbers as the device counts them: Sunday 0, plus 1.
DAYS = ["周日", "周一", "周二", "周三", "周四", "周五", "周六"]


def gem_res(t, level):
    return GEM_RES_BASE + 100 * t + level


def gem_id(t, level):
    return 100 * t + level


def gem_stage(line, index):
    return 11000 + 100 * (line + 1) + index


def resources():
    rows = [
        (GOLD, "金币", "金币", 0, 0, "FFD700"),
        (DIAMOND, "钻石", "钻石", 1, 1, "3FC8FF"),
        (VIP_EXP, "VIP经验", "VIP经验", 0, 2, "FF9E3D"),
        (AD_FREE, "免广告券", "免广告券", 1, 3, "7CFC00"),
        (SWEEP, "扫荡券", "扫荡券", 1, 4, "00E5FF"),
    ]
    for k, name, colour, *_ in TURRET_KINDS:
        rows.append((FRAGMENT_BASE + k, name + "碎片", name + "碎片", 3, 4 + k, colour))
    for t, name, colour in GEM_TYPES:
        for level in range(1, GEM_LEVELS + 1):
            title = f"{level}级{name}"
            rows.append((gem_res(t, level), title, title, 2 * level, 9 + t, colour))
    return [dict(sysId=s, name=n, tileName=tn, ouqi=o, uiIndex=u, toColor=c) for s, n, tn, o, u, c in rows]


def batteries():
    out = []
    for k, name, colour, limit, price, stage, speed, rng, bspeed, bsize, boom, through, _ in TURRET_KINDS:
        out.append(dict(sysId=k, name=name, resSysId=FRAGMENT_BASE + k, limit=limit,
                        price=[price * 2 ** i for i in range(limit)], number=stage,
                        speed=speed, range=rng, bSpeed=bspeed, bSize=bsize, bBoom=boom,
                        bThrough=through, toColor=colour))
    return out


def growth():
    out = []
    for k, *_, base in TURRET_KINDS:
        for level in range(1, MAX_LEVEL + 1):
            at_level = base * (1 + 0.12 * (level - 1))
            row = dict(level=level, type=k)
            for star, factor in enumerate(STAR_FACTORS, start=1):
                row[f"star{star}"] = int(round(at_level * factor))
            out.append(row)
    return out


def level_up():
    return [dict(level=level, cost=int(round(100 * 1.12 ** (level - 2), -1)))
            for level in range(2, MAX_LEVEL + 1)]


def stars():
    return [dict(star=s, num=n) for s, n in STAR_FRAGMENTS.items()]


def gem_desc(t, level, pro, duration, effect):
    if t == 1:
        return f"命中时{pro}%几率使敌人减速{effect}%，持续{duration:g}秒"
    if t == 2:
        return f"命中时{pro}%几率冰冻敌人{duration:g}秒"
    if t == 3:
        return f"炮台伤害提高{effect}%"
    if t == 4:
        return f"炮台攻击速度提高{effect}%"
    if t == 5:
        return f"炮台攻击范围提高{effect}%"
    if t == 6:
        return f"命中时{pro}%几率使敌人中毒，每秒受到{effect}点伤害，持续{duration:g}秒"
    return f"命中时{pro}%几率造成{effect}%的暴击伤害"


def gem_numbers(t, level):
    """skillPro, duration, effect of a gem."""
    n = level - 1
    if t == 1:
        return 20 + 2 * n, round(1.0 + 0.2 * n, 1), 20 + 4 * n
    if t == 2:
        return 6 + n, round(0.5 + 0.1 * n, 1), 0
    if t == 3:
        return 0, 0.0, 10 * level
    if t == 4:
        return 0, 0.0, 8 * level
    if t == 5:
        return 0, 0.0, 5 * level
    if t == 6:
        return 25 + 2 * n, round(3.0 + 0.5 * n, 1), 20 * level * level
    return 10 + 2 * n, 0.15, 150 + 20 * n


def gems():
    out = []
    for t, _, _ in GEM_TYPES:
        for level in range(1, GEM_LEVELS + 1):
            pro, duration, effect = gem_numbers(t, level)
            top = level == GEM_LEVELS
            out.append(dict(sysId=gem_id(t, level), desc=gem_desc(t, level, pro, duration, effect),
                            resSysId=gem_res(t, level), comPro=0 if top else 100 - 10 * (level - 1),
                            comReward=0 if top else 1, type=t, level=level, skillPro=pro,
                            duration=float(duration), effect=effect))
    return out


def wave(time, inter, num, mov, hp, size):
    assert size in ENEMY_SIZES
    return dict(time=time, inter=round(float(inter), 2), num=num, mov=round(float(mov), 2), hp=hp, size=size)


def limit_units(waves, margin):
    """The time limit in units of 15 s: the last spawn plus a margin, rounded up."""
    end = max(w["time"] + w["num"] * w["inter"] for w in waves) + margin
    return int(math.ceil(end / 15))


def stage_waves(n):
    base = 40 * 1.05 ** (n - 1)
    speed = 1 + n / 400
    inter = max(0.4, 1.5 - 0.008 * n)
    rows = 3 + (n - 1) // 20
    kinds = [  # hp factor, size, step, count offset
        (1.0, 60, 1.6, 0),
        (0.6, 80, 2.4, 2),
        (2.5, 100, 1.1, -3),
    ]
    waves = []
    for k in range(rows):
        hp_factor, size, mov, extra = kinds[k % len(kinds)]
        num = max(3, 6 + n // 8 + extra)
        waves.append(wave(15 * k, inter, num, mov * speed, int(round(base * hp_factor * (1 + 0.1 * k))), size))
    if n % 10 == 0:
        # A chapter's last stage ends with a boss holding a quarter of the stage's hit points;
        # the stage as a whole stays only a little above its neighbours.
        total = sum(w["hp"] * w["num"] for w in waves)
        for w in waves:
            w["hp"] = int(round(w["hp"] * 0.78))
        waves.append(wave(15 * rows, 0, 1, 0.8 * speed, int(round(total * 0.25)), 140))
    return waves


def stage(number, name, waves, margin, hand_up, rewards):
    units = limit_units(waves, margin)
    return dict(number=number, name=name, data=waves, time=units * 15, timetype=units,
                handUpReward=float(hand_up), rewards=rewards)


def stages():
    out = []
    for n in range(1, 101):
        name = f"{CHAPTERS[(n - 1) // 10]}-{(n - 1) % 10 + 1}"
        rewards = [GOLD, 500 + 100 * n, DIAMOND, 10 + 5 * (n // 5)]
        if n % 10 == 0:
            rewards += [FRAGMENT_BASE + (n // 10 - 1) % len(TURRET_KINDS) + 1, 5]
        out.append(stage(n, name, stage_waves(n), 60, 1.5 * n, rewards))

    # The idle battle never ends: its rows keep spawning for days.
    idle = [wave(0, 1.5, 1000000, 1.5, 300, 60), wave(5, 4.0, 500000, 1.0, 1500, 100)]
    out.append(stage(IDLE_STAGE, "挂机战场", idle, 0, 0, []))

    # The diamond battle: endless enemies whose damage taken is recorded; it ends by time.
    diamond = [wave(0, 0, 1, 0.5, -1, 140), wave(30, 0, 1, 0.6, -1, 140), wave(60, 0, 1, 0.7, -1, 140)]
    units = 6
    out.append(dict(number=DIAMOND_STAGE, name="钻石副本", data=diamond, time=units * 15, timetype=units,
                    handUpReward=0.0, rewards=[DIAMOND, 100]))

    # Fragment battles: at most three enemies each, one per path of the field.
    for i, number in enumerate(CARD_STAGES, start=1):
        kind = TURRET_KINDS[i - 1]
        hp = 2000 * 2 ** (i - 1)
        if i == 1:
            waves = [wave(0, 2.0, 2, 0.7, hp, 100)]
        elif i < 5:
            waves = [wave(0, 2.0, 3, 0.7, hp, 100)]
        else:
            waves = [wave(0, 2.0, 2, 0.7, hp, 100), wave(10, 0, 1, 0.5, hp * 3, 140)]
        out.append(stage(number, f"{kind[1]}试炼", waves, 90, 0, [FRAGMENT_BASE + kind[0], 5 + i]))

    # Gem battles: four lines of five stages.
    for line, types in GEM_LINES.items():
        for index in range(1, 6):
            base = 300 * 1.6 ** (index - 1) * (1 + 0.3 * (line - 1))
            waves = [
                wave(0, 1.2, 8, 1.6, int(round(base)), 60),
                wave(12, 1.0, 10, 2.2, int(round(base * 0.6)), 80),
                wave(25, 1.5, 5, 1.1, int(round(base * 2.5)), 100),
            ]
            name = "·".join(GEM_TYPES[t - 1][1].removesuffix("宝石") for t in types) + f"宝石副本-{index}"
            rewards = []
            for t in types:
                rewards += [gem_res(t, index), 2]
            out.append(stage(gem_stage(line, index), name, waves, 60, 0, rewards))
    return out


def gem_ben():
    line_stages = {line: [gem_stage(line, i) for i in range(1, 6)] for line in GEM_LINES}
    offered = {
        1: line_stages[1] + line_stages[2] + line_stages[3] + line_stages[4],
        2: line_stages[1],
        3: line_stages[2],
        4: line_stages[3],
        5: line_stages[4],
        6: line_stages[1] + line_stages[2],
        7: line_stages[3] + line_stages[4],
    }
    return [dict(week=w, date=DAYS[w - 1], gemBenList=offered[w]) for w in range(1, 8)]


def lucky_draws():
    gold_odds = "召唤概率：\n金币 55%\n炮台碎片 30%\n1~2级宝石 14%\n炮台 1%"
    dia_odds = "召唤概率：\n钻石 20%\n炮台碎片 40%\n2~4级宝石 35%\n炮台 5%"
    rows = [
        (1, "免费金币召唤", 1, GOLD, 0, 3, True, gold_odds),
        (2, "金币召唤", 1, GOLD, 5000, 0, False, gold_odds),
        (3, "金币十连召唤", 10, GOLD, 45000, 0, False, gold_odds),
        (4, "免费钻石召唤", 1, DIAMOND, 0, 1, True, dia_odds),
        (5, "钻石召唤", 1, DIAMOND, 100, 0, False, dia_odds),
        (6, "钻石十连召唤", 10, DIAMOND, 900, 0, False, dia_odds),
    ]
    return [dict(sysId=s, name=n, num=num, costId=c, costNum=cn, freeNum=f, free=fr, desc=d)
            for s, n, num, c, cn, f, fr, d in rows]


def achievements():
    out = []
    # Category 1: turret levels; category 2: turret stars.
    for category, kind_of, values, word in ((1, 1, (10, 30, 50), "级"), (2, 2, (3, 5, 7), "星")):
        i = 0
        for k, name, *_ in TURRET_KINDS:
            for value in values:
                i += 1
                diamonds = 20 * (values.index(value) + 1) * k
                out.append(dict(sysId=1000 * category + i, name=f"拥有{value}{word}{name}", rewards=[DIAMOND, diamonds],
                                doneType=kind_of, target=f"heroId_{k}", done=1, value=value, type=category))
    # Category 3: stages and the diamond battle.
    i = 0
    for goal in (5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100):
        i += 1
        out.append(dict(sysId=3000 + i, name=f"通过第{goal}关", rewards=[DIAMOND, 10 * goal // 5 + 20],
                        doneType=3, target="", done=goal, value=0, type=3))
    for goal in (10000, 50000, 200000, 1000000, 5000000):
        i += 1
        out.append(dict(sysId=3000 + i, name=f"钻石副本伤害达到{goal}", rewards=[GOLD, goal // 10],
                        doneType=4, target="", done=goal, value=0, type=3))
    # Category 4: ten-draws.
    i = 0
    for kind_of, pool in ((11, "金币"), (12, "钻石")):
        for goal in (1, 5, 10, 50, 100):
            i += 1
            reward = [GOLD, 2000 * goal] if kind_of == 11 else [DIAMOND, 20 * goal]
            out.append(dict(sysId=4000 + i, name=f"{pool}十连召唤{goal}次", rewards=reward,
                            doneType=kind_of, target="", done=goal, value=0, type=4))
    return out


def actives():
    return [
        dict(sysId=1, done=30, rewards=[GOLD, 5000]),
        dict(sysId=2, done=60, rewards=[DIAMOND, 50]),
        dict(sysId=3, done=100, rewards=[DIAMOND, 100, SWEEP, 1]),
    ]


def tasks():
    rows = [
        (1, "完成1次关卡挑战", 1, 20),
        (2, "完成1次宝石副本", 1, 20),
        (3, "完成1次碎片副本", 1, 20),
        (4, "挑战1次钻石副本", 1, 10),
        (5, "进行1次召唤", 1, 10),
        (6, "领取1次挂机收益", 1, 10),
        (7, "观看3次广告", 3, 20),
        (8, "升级炮台3次", 3, 10),
    ]
    return [dict(sysId=s, desc=d, done=done, num=num) for s, d, done, num in rows]


def balloons():
    rows = [
        (1, 30, 10, [GOLD, 2000]),
        (2, 25, 10, [DIAMOND, 10]),
        (3, 15, 10, [FRAGMENT_BASE + 1, 1]),
        (4, 10, 10, [SWEEP, 1]),
        (5, 10, 10, [AD_FREE, 1]),
        (6, 10, 10, [gem_res(3, 1), 1]),
    ]
    return [dict(sysId=s, pro=p, radio=r, rewards=rw) for s, p, r, rw in rows]


def notices():
    return [
        dict(sysId=1, version="1.0.0", title="欢迎来到塔防世界",
             description="指挥官，欢迎加入！\n布置炮台，镶嵌宝石，守住每一条道路。\n开服期间登录即可领取新手福利。",
             updateTime="2025-12-01 10:00", rewards=[DIAMOND, 200, AD_FREE, 2]),
        dict(sysId=2, version="1.0.1", title="宝石副本开放",
             description="宝石副本现已开放，每日轮换不同的宝石线路。\n通关后可使用扫荡券快速获得奖励。",
             updateTime="2025-12-08 10:00", rewards=[gem_res(3, 2), 2, SWEEP, 3]),
        dict(sysId=3, version="1.0.2", title="版本优化说明",
             description="1. 优化战斗流畅度\n2. 修复部分界面显示问题\n3. 调整部分关卡难度",
             updateTime="2025-12-15 10:00", rewards=[]),
        dict(sysId=4, version="1.0.3", title="周末福利",
             description="本周末登录即可领取额外金币与钻石，祝指挥官游戏愉快！",
             updateTime="2025-12-20 10:00", rewards=[GOLD, 20000, DIAMOND, 100]),
    ]


def vips():
    scores = [0, 5, 15, 30, 60, 100, 150, 220, 300, 400, 550]
    out = []
    for level, score in enumerate(scores):
        rewards = []
        if level:
            rewards = [GOLD, 2000 * level, DIAMOND, 10 * level, AD_FREE, 1 + level // 3]
            if level >= 3:
                rewards += [SWEEP, level // 3]
            if level >= 6:
                rewards += [FRAGMENT_BASE + 5, level - 5]
        out.append(dict(level=level, score=score, rewards=rewards))
    return out


def weeks():
    rewards = {
        1: [DIAMOND, 100],
        2: [GOLD, 5000],
        3: [SWEEP, 2],
        4: [FRAGMENT_BASE + 2, 5],
        5: [gem_res(1, 2), 1],
        6: [AD_FREE, 2],
        7: [FRAGMENT_BASE + 5, 5],
    }
    return [dict(week=w, date=DAYS[w - 1], rewards=rewards[w]) for w in range(1, 8)]


def gm_gifts():
    return [
        dict(sysId=1, name="新手礼包", rewards=[GOLD, 10000, DIAMOND, 100, VIP_EXP, 10]),
        dict(sysId=2, name="每日礼包", rewards=[GOLD, 5000, SWEEP, 1]),
        dict(sysId=3, name="至尊礼包", rewards=[DIAMOND, 500, VIP_EXP, 50, AD_FREE, 5]),
    ]


def global_record():
    return dict(
        ad_csj=1,
        ad_yhl=1,
        emailSendNum=5,
        emailRcNum=20,
        ballLimitNum=10,
        balloonTime=30,
        quickNum=3,
        quickEarnTime=240,
        hangCeiling=1440,
        systemId=10000,
        modifyNameCostStone=100,
        maxRank=500,
        adStoneNum=5,
        adStoneRewardNum=50,
        makeUpNum=3,
        ouqiDesc="欧气榜按召唤获得的欧气值排名。\n召唤到稀有奖励可获得更多欧气。",
        unouqiDesc="非酋榜按召唤中未获得稀有奖励的次数排名。\n坚持就是胜利！",
        costDia3Num=200,
        diaBenNum=3,
        diaBenResetNum=2,
        gemBenNum=5,
        cardBenNum=5,
        diaDesc="钻石副本中的敌人拥有无尽的生命。\n在限定时间内造成的伤害越高，获得的钻石越多。\n每日可挑战3次，次数用完后可重置。",
        numberDesc="击败关卡中的全部敌人即可通关。\n敌人到达终点或超过时限则挑战失败。",
        gemDesc="宝石副本每日开放不同的宝石线路。\n通关可获得宝石，已通关的关卡可使用扫荡券扫荡。",
        cardDesc="碎片副本的敌人数量少但生命极高。\n战斗前可预览敌人的行进路线，通关可获得炮台碎片。",
        taskDesc="完成每日任务可获得活跃度。\n活跃度达到要求后可领取活跃宝箱，每日凌晨刷新。",
        gemUpDesc="两颗同级同类宝石可合成一颗更高一级的宝石。\n每次合成有一定几率失败，成功率随宝石等级降低。",
        hangUpDesc="上阵炮台后自动挂机获得金币。\n收益最多累积24小时，挂机满1小时可观看广告双倍领取。",
    )


TABLES = {
    "SysAchi": achievements,
    "SysActive": actives,
    "SysBalloon": balloons,
    "SysBattery": batteries,
    "SysGMGift": gm_gifts,
    "SysGem": gems,
    "SysGemBen": gem_ben,
    "SysGlobal": global_record,
    "SysGrowth": growth,
    "SysLevelUp": level_up,
    "SysLuckyDraw": lucky_draws,
    "SysNotice": notices,
    "SysNumber": stages,
    "SysResource": resources,
    "SysStar": stars,
    "SysTask": tasks,
    "SysVip": vips,
    "SysWeek": weeks,
}


def dump(value):
    """One record per line, so that a change shows as a change of its record."""
    if isinstance(value, dict):
        return json.dumps(value, ensure_ascii=False, indent=2) + "\n"
    lines = [json.dumps(record, ensure_ascii=False, separators=(", ", ": ")) for record in value]
    return "[\n  " + ",\n  ".join(lines) + "\n]\n"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, build in TABLES.items():
        (OUT / f"{name}.json").write_text(dump(build()), encoding="utf-8")


if __name__ == "__main__":
    main()
